// Lets a field hold at most one character: one code point, even where it takes two
// UTF-16 units.
#pragma once

#include <QValidator>

namespace varnholt {

class OneCharacterValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

} // namespace varnholt
