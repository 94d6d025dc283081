// Reads names, one a line, from standard input and writes what a mode's rule makes of
// each, one a line, to standard output: the new name, or the old one where the rule
// gives none. The mode and its options are those of varnholt-batch:
//   names_through_rule MODE [options] < names.txt > new-names.txt
// So a rule is measured against a text tool doing the same to the same file of names
// (rules_vs_perl.sh), with reading and writing on both sides.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "batch/options.h"
#include "convert/file_facts.h"
#include "convert/naming_mode.h"

using namespace varnholt;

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
    std::ios::sync_with_stdio(false);
    std::vector<std::string> names;
    for (std::string line; std::getline(std::cin, line);)
        names.push_back(std::move(line));

    const auto mode = options.mode->make(options.fields);
    const FieldCheck check = mode->checkFieldTexts(static_cast<int>(names.size()));
    if (!check.message.empty()) {
        std::cerr << check.message << '\n';
        return 1;
    }
    FileFacts facts;
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const EntryPlan plan = mode->planEntry(names[i], static_cast<int>(i), facts);
        out += plan.kind == EntryPlan::Kind::NewName ? plan.newName : names[i];
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
