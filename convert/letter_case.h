// Letter case as Unicode defines it, through ICU in its root locale, so that a new name
// never depends on the language of whoever runs the program. Names are bytes: ICU copies
// every byte that belongs to no valid UTF-8 sequence as it is, and so does the shortcut
// this file takes for names in plain ASCII.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UCaseMap;

namespace varnholt {

enum class LetterCase {
    Lower,   // every letter lower case
    Upper,   // every letter upper case
    Title,   // the first letter of each word in title case, the other letters lower case
    Sentence // the first letter that has a case in title case, every other letter lower case
};

// The part of a name whose letters change: the part before its extension, the extension
// (from its "."), or both.
enum class NamePart { Name, Extension, Both };

// ICU's case mappings, opened once for a whole run. Not for two threads at once: titles
// keep ICU's word breaker between calls.
class CaseMapper {
public:
    // Throws FileError when ICU cannot open its mappings.
    CaseMapper();

    // Appends `text` in the case `to` to `out`. Throws FileError when ICU fails.
    void append(std::string_view text, LetterCase to, std::string& out);

    // The same through ICU alone, without the shortcut for ASCII: what append must give.
    void appendThroughIcu(std::string_view text, LetterCase to, std::string& out);

private:
    struct Close {
        void operator()(UCaseMap* map) const;
    };
    std::unique_ptr<UCaseMap, Close> m_words; // lower, upper, and titles by ICU's word breaks
    std::unique_ptr<UCaseMap, Close> m_whole; // sentences: the text is one segment
};

// `name` with the letters of `part` in the case `to`. The name and its extension (from
// extensionStart) change each as a text of its own, so a word or a Greek final sigma ends
// where the extension begins; in sentence case "both" puts the extension in lower case.
std::string nameInCase(std::string_view name, LetterCase to, NamePart part, CaseMapper& mapper);

} // namespace varnholt
