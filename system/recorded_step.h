// One step of a run as the file services tell their recorder (system/step_recorder.h): told
// ahead when it begins, and done or not done when it ends, whichever way it ends.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

#include "convert/entry_path.h"
#include "system/step_recorder.h"

namespace varnholt {

class RecordedStep {
public:
    // Identities on `unstableDevices` are recorded without their inode numbers.
    RecordedStep(StepRecorder* recorder, const std::set<std::uint64_t>& unstableDevices)
        : m_recorder(recorder), m_unstableDevices(unstableDevices)
    {
    }
    ~RecordedStep()
    {
        if (m_number != 0 && !m_finished)
            m_recorder->notDone(m_number);
    }
    RecordedStep(const RecordedStep&) = delete;
    RecordedStep& operator=(const RecordedStep&) = delete;

    bool recording() const { return m_recorder != nullptr; }

    // Only the first begin counts: a move that falls back to a copy is one step.
    void begin(StepKind kind, const EntryPath& from, const EntryPath& to,
               const FileIdentity& source, std::string_view linkText = {})
    {
        if (m_recorder && m_number == 0)
            m_number = m_recorder->intend(kind, from, to, recorded(source), linkText);
    }

    void done(const FileIdentity& after)
    {
        if (m_number == 0)
            return;
        m_recorder->done(m_number, recorded(after));
        m_finished = true;
    }

    // The step's copy, about to get the name `at`: told first, so that an undo after a kill
    // knows it wherever it is.
    void placing(const EntryPath& at, const FileIdentity& copy)
    {
        if (m_number != 0)
            m_recorder->placing(m_number, at, recorded(copy));
    }

    // A rename leaves the same file under the new name, which is what an undo looks for:
    // no record is needed to tell that it happened.
    void renamed() { m_finished = true; }

private:
    FileIdentity recorded(const FileIdentity& identity) const
    {
        return m_unstableDevices.count(identity.device) > 0 ? identity.sizeOnly() : identity;
    }

    StepRecorder* m_recorder;
    const std::set<std::uint64_t>& m_unstableDevices;
    int m_number = 0;
    bool m_finished = false;
};

} // namespace varnholt
