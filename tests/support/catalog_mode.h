// A mode made as the window and varnholt-batch make it: the catalog's row for a name on the
// command line, with the fields a test gives and the others at their initial texts. A name
// the catalog does not know, or a field its row does not have, throws: a test never runs
// some other mode in its place.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"

namespace varnholt::test {

// Field texts by key; a tick box is ticked with "1".
using FieldTexts = std::map<std::string, std::string>;

inline const ModeRow& catalogRow(const std::string& terminalName)
{
    for (const ModeRow& row : modeCatalog()) {
        if (row.terminalName == terminalName)
            return row;
    }
    throw std::invalid_argument("the mode catalog has no mode named \"" + terminalName + "\"");
}

inline std::unique_ptr<NamingMode> catalogMode(const std::string& terminalName,
                                               const FieldTexts& fields = {})
{
    const ModeRow& row = catalogRow(terminalName);
    FieldValues values = row.initialValues();
    for (const auto& [key, text] : fields) {
        if (!row.field(key))
            throw std::invalid_argument("the mode \"" + terminalName + "\" has no field \"" + key +
                                        "\"");
        values.set(key, text);
    }
    return row.make(values);
}

} // namespace varnholt::test
