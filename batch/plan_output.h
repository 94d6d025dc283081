// A dry run's plan as varnholt-batch prints it: a table for people, aligned by the width
// names take on a terminal, or a form for scripts (tab-separated values, or JSON).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "convert/run_plan.h"

namespace varnholt::batch {

enum class PlanFormat { Table, Tsv, Json };

// The names a file has after each switched-on step of a run of several steps, for the
// formats for scripts: one column per step in TSV, a "steps" list in JSON.
struct StepColumns {
    std::vector<int> numbers; // the switched-on steps' numbers in the list, from 1
    // For each row of the plan, one name per switched-on step: nothing for a step that gave
    // no name (it told a problem or failed) and those after it.
    std::vector<std::vector<std::optional<std::string>>> names;
};

// The columns a text takes on a terminal: wide characters two, combining marks none, a
// byte that is not UTF-8 one.
std::size_t displayWidth(const std::string& text);

// Prints the plan; a plan the fields stop prints their message instead (the formats for
// scripts in their own form). With `steps`, the formats for scripts add each file's names
// after each step; the table stays as it is.
void printPlan(const RunPlan& plan, PlanFormat format, std::ostream& out,
               const StepColumns* steps = nullptr);

// A text as one TSV field: backslash, tab and newline written as \\, \t and \n.
std::string tsvField(const std::string& text);

// A text as a JSON string, quotes included: bytes that are not UTF-8 become U+FFFD, and
// `utf8`, where given, tells whether there were none.
std::string jsonString(const std::string& text, bool* utf8 = nullptr);

} // namespace varnholt::batch
