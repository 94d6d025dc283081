// Writes a text of the program (a help page, a manual page, the metadata, the package
// description) with what its markers stand for made from the mode catalog: run while the
// program is built (convert/mode_texts.h lists the markers).
//   varnholt_write_mode_texts PAGES_DIR SOURCE TARGET [WIDTH]
// PAGES_DIR holds the help pages, whose descriptions of their modes the lists take; with
// WIDTH, each line of the result is wrapped at that many columns.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "convert/mode_catalog.h"
#include "convert/mode_texts.h"

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw varnholt::ModeTextError("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: varnholt_write_mode_texts PAGES_DIR SOURCE TARGET [WIDTH]\n";
        return 64;
    }
    const std::string pages = argv[1];
    const std::string source = argv[2];
    const std::string target = argv[3];
    try {
        std::map<std::string, std::string> descriptions;
        for (const varnholt::ModeRow& row : varnholt::modeCatalog())
            descriptions[row.helpPage] =
                varnholt::pageDescription(readFile(pages + "/" + row.helpPage));
        std::string text =
            varnholt::fillModeTexts(readFile(source), varnholt::modeCatalog(), descriptions);
        if (argc == 5)
            text = varnholt::wrapLines(text, std::stoul(argv[4]));
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            throw varnholt::ModeTextError("cannot write " + target);
    } catch (const std::exception& error) {
        std::cerr << source << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
