// Step lists written as text, for tables of tests: steps apart by ";", each its mode's
// name on the command line and then "key=value" for the fields that differ from the
// window's start ("case to=upper part=both"); a leading "-" switches the step off, and a
// tick box is ticked by "key=1".
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "convert/mode_catalog.h"
#include "convert/step_list.h"

namespace varnholt::test {

inline Step stepFromText(std::string text)
{
    Step step;
    if (!text.empty() && text.front() == '-') {
        step.enabled = false;
        text.erase(0, 1);
    }
    std::istringstream words(text);
    words >> step.mode;
    for (const ModeRow& row : modeCatalog()) {
        if (row.terminalName == step.mode)
            step.values = row.initialValues();
    }
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        step.values.set(word.substr(0, equals),
                        equals == std::string::npos ? std::string() : word.substr(equals + 1));
    }
    return step;
}

inline std::vector<Step> stepsFromText(const std::string& text)
{
    std::vector<Step> steps;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ';'))
        steps.push_back(stepFromText(part));
    return steps;
}

} // namespace varnholt::test
