// Reads names, one a line, from standard input and writes what a mode's rule makes of
// each, one a line, to standard output: the new name, or the old one where the rule
// gives none. The mode and its options are those of varnholt-batch, steps too:
//   names_through_rule MODE [options] [--then MODE [options]]... < names.txt > new-names.txt
// So a rule is measured against a text tool doing the same to the same file of names
// (rules_vs_perl.sh), with reading and writing on both sides.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "batch/options.h"
#include "convert/file_facts.h"
#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"
#include "convert/step_list.h"

using namespace varnholt;

namespace {

// One mode's own rule, as the window makes it; the steps of a line with --then as a list.
std::unique_ptr<NamingMode> ruleOf(const std::vector<Step>& steps)
{
    if (steps.size() > 1)
        return makeStepList(steps);
    for (const ModeRow& row : modeCatalog()) {
        if (row.terminalName == steps.front().mode)
            return row.make(steps.front().values);
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: names_through_rule MODE [options] < names > new-names\n";
        return 2;
    }
    std::vector<std::string> args{argv[1], ".", "."};
    for (int i = 2; i < argc; ++i)
        args.emplace_back(argv[i]);
    const batch::Options options = batch::parseOptions(args);
    if (options.action != batch::Options::Action::Run) {
        std::cerr << options.complaint << '\n';
        return 2;
    }
    // The names are read in one piece and taken one at a time into one buffer, as a text
    // tool reads its lines: the rule is what is measured, not a list of a million strings.
    std::string input;
    char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        input.append(chunk, got);
    std::size_t count = 0;
    for (const char c : input)
        count += c == '\n' ? 1 : 0;

    const std::unique_ptr<NamingMode> mode = ruleOf(options.steps);
    const FieldCheck check = mode->checkFieldTexts(static_cast<int>(count));
    if (!check.message.empty()) {
        std::cerr << check.message << '\n';
        return 1;
    }
    FileFacts facts;
    std::string name;
    std::string out;
    std::size_t start = 0;
    for (int ordinal = 0; start < input.size(); ++ordinal) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        name.assign(input, start, end - start);
        start = end + 1;
        const EntryPlan plan = mode->planEntry(name, ordinal, facts);
        out += plan.kind == EntryPlan::Kind::NewName ? plan.newName : name;
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
