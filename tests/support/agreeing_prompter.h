// A prompter for runs whose questions are not the point of the test: every question is
// answered Yes, every message acknowledged, and each text is recorded.
#pragma once

#include <string>
#include <vector>

#include "convert/prompter.h"

namespace varnholt::test {

class AgreeingPrompter : public Prompter {
public:
    std::vector<std::string> shown;
    Answer show(const std::string& text, MessageStyle style, const std::string&) override
    {
        shown.push_back(text);
        return style == MessageStyle::Question || style == MessageStyle::ExclamationYesNo
                   ? Answer::Yes
                   : Answer::Ok;
    }
};

} // namespace varnholt::test
