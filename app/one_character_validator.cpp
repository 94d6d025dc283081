/*
 * Converts the input to UCS-4 and counts the result, accepting an empty field too.
 */
#include "app/one_character_validator.h"

namespace varnholt {

QValidator::State OneCharacterValidator::validate(QString& input, int& position) const
{
    Q_UNUSED(position);
    const auto codePoints = input.toUcs4().size();
    return codePoints <= 1 ? Acceptable : Invalid;
}

} // namespace varnholt
