// Ending the program at once, behind a seam so a test can see it happen.
#pragma once

namespace varnholt {

class ApplicationEnder {
public:
    virtual ~ApplicationEnder() = default;
    // Closes every window of the program and quits.
    virtual void endProgram() = 0;
};

class QuitApplicationEnder : public ApplicationEnder {
public:
    void endProgram() override;
};

} // namespace varnholt
