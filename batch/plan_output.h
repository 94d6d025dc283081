// A dry run's plan as varnholt-batch prints it: a table for people, aligned by the width
// names take on a terminal, or a form for scripts (tab-separated values, or JSON).
#pragma once

#include <ostream>
#include <string>

#include "convert/run_plan.h"

namespace varnholt::batch {

enum class PlanFormat { Table, Tsv, Json };

// The columns a text takes on a terminal: wide characters two, combining marks none, a
// byte that is not UTF-8 one.
std::size_t displayWidth(const std::string& text);

// Prints the plan; a plan the fields stop prints their message instead (the formats for
// scripts in their own form).
void printPlan(const RunPlan& plan, PlanFormat format, std::ostream& out);

// A text as one TSV field: backslash, tab and newline written as \\, \t and \n.
std::string tsvField(const std::string& text);

// A text as a JSON string, quotes included: bytes that are not UTF-8 become U+FFFD, and
// `utf8`, where given, tells whether there were none.
std::string jsonString(const std::string& text, bool* utf8 = nullptr);

} // namespace varnholt::batch
