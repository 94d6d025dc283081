// Replaced files kept in the desktop trash, each recorded as a step of the run journal: the
// keeper the window and varnholt-batch give the file services, where trash and journal meet.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "system/step_recorder.h"

namespace varnholt {

class JournalWriter;
class Trash;

class KeptInTrash final : public ReplacedFileKeeper {
public:
    // `journal` may be null: the files are kept, and recorded nowhere.
    KeptInTrash(Trash& trash, JournalWriter* journal) : m_trash(trash), m_journal(journal) {}

    bool replaceIsFinal(const std::filesystem::path& directory) override;
    std::string whyFinal(const std::filesystem::path& directory) override;
    // The journal records the kept file once it is in the trash, and is flushed then: the
    // replace that follows leaves the trash as its only name.
    std::optional<KeptFile> keep(int directory, const char* name, const std::filesystem::path& path,
                                 const FileIdentity& file) override;
    // The file leaves the trash again, and its step is not done.
    void forget(const KeptFile& kept) override;

private:
    Trash& m_trash;
    JournalWriter* m_journal;
};

} // namespace varnholt
