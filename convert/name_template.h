// A name template read once per run: plain text and fields, which fill in for each file
// its old name ({name}, without the extension), its extension ({ext}, with its dot), a
// counter ({n}, or {n:3} for three digits at least), the date the photo was taken
// ({taken:FORMAT}), the file's modification time ({modified:FORMAT}) and its folder's name
// ({folder}). "{{" and "}}" stand for a brace of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/date_format.h"
#include "convert/file_facts.h"

namespace varnholt {

// What the fields of a template show for one file, found by the mode before it fills the
// template in: only what the template asks for needs to be there.
struct TemplateValues {
    std::int64_t counter = 0;
    LocalTime taken;
    LocalTime modified;
    std::string folder;
};

class NameTemplate {
public:
    NameTemplate() = default;

    // Reads the template; on a fault the template is empty and `problem` is the message
    // that names what is wrong (an unknown field, a bad width or FORMAT, a brace not
    // closed, a "/").
    static NameTemplate read(std::string_view text, std::string& problem);

    bool usesCounter() const { return m_usesCounter; }
    bool usesTaken() const { return m_usesTaken; }
    bool usesModified() const { return m_usesModified; }
    bool usesFolder() const { return m_usesFolder; }

    // The new name of the file `name`, the fields filled in from `values`. The old name's
    // bytes are taken as they are, whether they are UTF-8 or not.
    std::string fill(std::string_view name, const TemplateValues& values) const;

private:
    struct Piece {
        enum class Kind { Text, Name, Extension, Counter, Taken, Modified, Folder };
        Kind kind = Kind::Text;
        std::string text; // plain text
        int width = 0;    // of the counter: the digits it has at least
        DateFormat date;  // of a date field
    };

    // Reads the field between "{" and "}" (`field` with its braces); false with the
    // problem on a fault.
    bool readField(std::string_view field, std::string& problem);
    void appendText(char c);

    std::vector<Piece> m_pieces;
    std::size_t m_textSize = 0; // of the plain text, to make room for a name at once
    bool m_usesCounter = false;
    bool m_usesTaken = false;
    bool m_usesModified = false;
    bool m_usesFolder = false;
};

} // namespace varnholt
