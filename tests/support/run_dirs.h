// What the tests of whole runs share: the two directories of a run, src/ and dst/ in one
// temporary directory, a test class that empties them before each test, the texts of the
// run's questions and traps, and the outcome of a naming rule as one comparable text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>

#include "convert/file_services.h"
#include "support/test_dir.h"
#include "system/posix_file_services.h"

namespace varnholt::test {

extern const std::string kContinueQuestion;
extern const std::string kFileNameErrorTitle;
// What the Error trap shows after the failure's own description.
extern const std::string kErrorTrapTail;

std::string overwriteQuestion(const std::filesystem::path& target);

// The test data column "answer" (an Answer): one row answering Yes, one answering No.
void addAnswerRows(const char* yesTag, const char* noTag);

class RunDirs : public TestDir {
public:
    RunDirs();

    // Empties the directory and makes src/ and dst/ again, for the next test.
    void reset() const;
    // Writes each name into src/ with the contents "content of NAME".
    void writeSources(const std::vector<std::string>& names) const;

    std::filesystem::path src() const { return path() / "src"; }
    std::filesystem::path dst() const { return path() / "dst"; }
};

// Base of a Qt Test class whose tests run on real files: every test starts with empty
// src/ and dst/.
class RunDirsTest : public QObject {
    Q_OBJECT

protected:
    RunDirs m_dir;
    PosixFileServices m_files;

private slots:
    void init() { m_dir.reset(); }
};

// What describe() makes of a naming rule's result, or "failure: TEXT" when the rule throws.
template <typename Describe> QByteArray describedOrFailure(Describe describe)
{
    try {
        return describe();
    } catch (const FileError& error) {
        return "failure: " + QByteArray::fromStdString(error.fullText());
    }
}

} // namespace varnholt::test
