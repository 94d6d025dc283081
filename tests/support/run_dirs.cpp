/*
 * Sets up the src/ and dst/ folders a run works on and holds the texts its prompts are compared
 * with; the constructor goes through reset(), so new and reused objects start alike.
 */
#include "support/run_dirs.h"

#include <QTest>

#include "convert/prompter.h"

namespace varnholt::test {

const std::string kContinueQuestion = "Would you like to continue with the conversion process?";
const std::string kFileNameErrorTitle = "File Name Error";
const std::string kErrorTrapTail =
    "\rCheck user permissions to directory or files\rExisting files may be set to 'Read-only'";

std::string overwriteQuestion(const std::filesystem::path& target)
{
    return "File " + target.string() + " already exists.\r\nWould you like to overwrite this file?";
}

void addAnswerRows(const char* yesTag, const char* noTag)
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow(yesTag) << Answer::Yes;
    QTest::newRow(noTag) << Answer::No;
}

RunDirs::RunDirs()
{
    reset();
}

void RunDirs::reset() const
{
    // Only the entries go: the directory itself belongs to the QTemporaryDir in TestDir and keeps
    // its path between tests.
    for (const auto& entry : std::filesystem::directory_iterator(path()))
        std::filesystem::remove_all(entry.path());
    mkdir("src");
    mkdir("dst");
}

void RunDirs::writeSources(const std::vector<std::string>& names) const
{
    // Contents built from the name show which source a file came from after it is renamed.
    for (const auto& name : names)
        write("src/" + name, "content of " + name);
}

} // namespace varnholt::test
