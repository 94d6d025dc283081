// Writes the table of case_folding.cpp: every code point that Unicode's simple case folding
// changes, with what it becomes, in ascending order, one "{from, to}," per line.
#include <cstdio>

#include <QChar>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by make_case_folding_table while the program is built.\n");
    for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
        const char32_t folded = QChar::toCaseFolded(c);
        if (folded != c)
            std::fprintf(out, "{0x%X, 0x%X},\n", static_cast<unsigned>(c),
                         static_cast<unsigned>(folded));
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
