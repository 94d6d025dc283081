// A journal's steps packed for an undo: names in one buffer, the rare parts of a step apart.
#include <limits>

#include "system/run_journal.h"

namespace varnholt {

namespace fs = std::filesystem;

// Packs each step into a small fixed record whose names are offsets into one text buffer, and
// unpacks it on request. The writer appends names through keep, finds a step again by its number
// through m_placeOf, and opens an Extra only when a step needs one. JournalSteps then turns
// offsets back into paths, given the run's source and target folders. A step must be added before
// placing, done, notDone, settled or linkText can change it; for an unknown number they return
// false. The view fileName returns points into the buffer.
std::string_view JournalSteps::fileName(std::uint32_t offset) const
{
    if (offset == kNone)
        return {};
    // The byte at the offset is the side, so the text starts one further on and ends at the '\0'
    // that keep put there.
    const std::string_view text(m_names.c_str() + offset + 1);
    const auto slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

fs::path JournalSteps::pathAt(std::uint32_t offset, const std::string& source,
                              const std::string& target) const
{
    if (offset == kNone)
        return {};
    const char side = m_names[offset];
    const std::string_view text(m_names.c_str() + offset + 1);
    // Any other side means the text is already a whole path, so neither folder is used.
    if (side != 's' && side != 't')
        return fs::path(text);
    // Put together as text and made a path once: a path splits itself anew at every join.
    const std::string& folder = side == 's' ? source : target;
    std::string whole;
    whole.reserve(folder.size() + 1 + text.size());
    whole += folder;
    // With folder "/in" and text "a.txt" this gives "/in/a.txt"; a folder "/" gets no second slash
    // and gives "/a.txt".
    if (whole.empty() || whole.back() != '/')
        whole += '/';
    whole += text;
    return fs::path(std::move(whole));
}

JournalStep JournalSteps::at(std::size_t index, const std::string& source,
                             const std::string& target) const
{
    // The index is the position in order of adding, not the step's number, and must be below the
    // number of steps.
    const Packed& packed = m_steps[index];
    JournalStep step;
    step.number = packed.number;
    step.kind = packed.kind;
    step.state = packed.state;
    step.settled = packed.settled;
    step.before = packed.before;
    step.from = pathAt(packed.from, source, target);
    step.to = pathAt(packed.to, source, target);
    // Without an Extra, the fields below keep the defaults of JournalStep.
    if (packed.extra != kNone) {
        const Extra& extra = m_extras[packed.extra];
        step.after = extra.after;
        step.copy = extra.copy;
        step.copyRecorded = extra.copyRecorded;
        step.temporary = pathAt(extra.temporary, source, target);
        step.info = pathAt(extra.info, source, target);
        if (extra.linkText != kNone)
            step.linkText = m_names.c_str() + extra.linkText;
    }
    return step;
}

std::uint32_t JournalStepsWriter::keep(char side, std::string_view text)
{
    std::string& names = m_steps.m_names;
    // Checked before anything is appended, so a name that doesn't fit leaves the buffer as it was
    // and no real offset can equal kNone.
    if (names.size() + text.size() + 2 >= JournalSteps::kNone)
        return JournalSteps::kNone;
    const auto offset = static_cast<std::uint32_t>(names.size());
    names += side;
    names += text;
    names += '\0';
    return offset;
}

JournalSteps::Packed* JournalStepsWriter::find(int number)
{
    if (number <= 0 || static_cast<std::size_t>(number) > m_placeOf.size())
        return nullptr;
    // Numbers start at 1 and places at 0, so step 1 is looked up at m_placeOf[0]. A gap in the
    // numbers holds kNone.
    const std::uint32_t place = m_placeOf[static_cast<std::size_t>(number) - 1];
    return place == JournalSteps::kNone ? nullptr : &m_steps.m_steps[place];
}

// Makes the Extra on first use and returns the same one afterwards. The reference holds only until
// another step gets its Extra, as m_extras may then move.
JournalSteps::Extra& JournalStepsWriter::extraOf(JournalSteps::Packed& step)
{
    if (step.extra == JournalSteps::kNone) {
        step.extra = static_cast<std::uint32_t>(m_steps.m_extras.size());
        m_steps.m_extras.emplace_back();
    }
    return m_steps.m_extras[step.extra];
}

bool JournalStepsWriter::add(int number, StepKind kind, char fromSide, std::string_view from,
                             char toSide, std::string_view to, const FileIdentity& before)
{
    const auto index = static_cast<std::size_t>(number);
    // A number already taken is refused, so the first record of a step stands.
    if (number <= 0 || find(number) || m_steps.m_steps.size() >= JournalSteps::kNone)
        return false;
    JournalSteps::Packed step;
    step.number = number;
    step.kind = kind;
    step.before = before;
    step.from = keep(fromSide, from);
    // Side 'a' with no text is how the journal writer records a step without a target; it becomes
    // kNone and later an empty path.
    step.to = to.empty() && toSide == 'a' ? JournalSteps::kNone : keep(toSide, to);
    if (step.from == JournalSteps::kNone)
        return false;
    // Numbers may arrive with gaps: if step 3 comes first, the table grows to three entries, the
    // first two kNone and the third 0.
    if (m_placeOf.size() < index)
        m_placeOf.resize(index, JournalSteps::kNone);
    m_placeOf[index - 1] = static_cast<std::uint32_t>(m_steps.m_steps.size());
    m_steps.m_steps.push_back(step);
    return true;
}

bool JournalStepsWriter::addKeep(int number, char fromSide, std::string_view from, char fileSide,
                                 std::string_view file, char infoSide, std::string_view info,
                                 const FileIdentity& kept)
{
    if (!add(number, StepKind::Keep, fromSide, from, fileSide, file, kept))
        return false;
    // add has just pushed this step, so it is the last one.
    JournalSteps::Packed& step = m_steps.m_steps.back();
    step.state = StepState::Done;
    JournalSteps::Extra& extra = extraOf(step);
    extra.after = kept;
    extra.info = keep(infoSide, info);
    return true;
}

bool JournalStepsWriter::linkText(int number, std::string_view text)
{
    JournalSteps::Packed* step = find(number);
    if (!step)
        return false;
    const std::uint32_t offset = keep('\0', text);
    // Link text has no side to tell, so the offset stored is already past that byte, and at()
    // reads from it directly.
    extraOf(*step).linkText = offset == JournalSteps::kNone ? offset : offset + 1;
    return true;
}

bool JournalStepsWriter::placing(int number, char side, std::string_view at,
                                 const FileIdentity& copy)
{
    JournalSteps::Packed* step = find(number);
    if (!step)
        return false;
    JournalSteps::Extra& extra = extraOf(*step);
    extra.copy = copy;
    extra.copyRecorded = true;
    // The copy's own name is no hidden one.
    const std::uint32_t to = step->to;
    // Side and text must both match, as the same name may stand in source and target.
    const bool ownName = to != JournalSteps::kNone && m_steps.m_names[to] == side &&
                         std::string_view(m_steps.m_names.c_str() + to + 1) == at;
    if (!ownName)
        extra.temporary = keep(side, at);
    return true;
}

bool JournalStepsWriter::done(int number, const FileIdentity& after)
{
    JournalSteps::Packed* step = find(number);
    if (!step)
        return false;
    extraOf(*step).after = after;
    step->state = StepState::Done;
    return true;
}

bool JournalStepsWriter::notDone(int number)
{
    JournalSteps::Packed* step = find(number);
    if (!step)
        return false;
    step->state = StepState::NotDone;
    return true;
}

bool JournalStepsWriter::settled(int number)
{
    JournalSteps::Packed* step = find(number);
    if (!step)
        return false;
    step->settled = true;
    return true;
}

} // namespace varnholt
