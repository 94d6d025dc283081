/*
 * Compares the mode catalog with the layout table in both directions and returns each mismatch as
 * a sentence. One walk over the catalog checks every field against its place and records who uses
 * which objectName; a second pass then looks for names with several users, and a last one for
 * places that no field claimed. The passes share the maps filled by the first, so their order
 * matters. The debug entry point runs this on the program's own tables and aborts if anything is
 * returned.
 */
#include "app/catalog_check.h"

#include <map>
#include <set>

#include <QtGlobal>

#include "app/mode_layout.h"
#include "convert/mode_catalog.h"

namespace varnholt {

namespace {

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Starts with a capital because it opens a problem line; userOf gives the lower-case form, which
// can also stand in the middle of a sentence.
std::string fieldOf(const ModeRow& row, const ModeField& field)
{
    return "Mode " + quoted(row.caption) + ", field " + quoted(field.key);
}

// One user of an objectName: which control of which mode it is ("mode "A", field "x"
// (label)"), and, for a field the catalog marks shared, the control it shares.
struct NameUser {
    // Begins with a lower-case "mode", so that it can follow "and" in a message.
    std::string who;
    // Holds the control's objectName, for the control and for its label alike. Two users are
    // compatible only when this text is equal and not empty.
    std::string sharedAs; // empty unless one control may serve it in several modes
};

std::string userOf(const ModeRow& row, const std::string& part)
{
    return "mode " + quoted(row.caption) + ", " + part;
}

// What a shared control shows, which every mode that shares it must agree on.
bool sameControl(const ModeField& a, const ModeField& b)
{
    // Each part must match exactly, since a single widget can show only one caption, one start
    // text and one list of choices at a time.
    return a.key == b.key && a.kind == b.kind && a.caption == b.caption &&
           a.labelName == b.labelName && a.initialText == b.initialText &&
           a.maxLength == b.maxLength && a.choices == b.choices &&
           a.choiceCaptions == b.choiceCaptions;
}

} // namespace

std::vector<std::string> catalogLayoutProblems(const std::vector<ModeRow>& catalog,
                                               const std::vector<ControlPlace>& places)
{
    std::vector<std::string> problems;
    std::map<std::string, const ControlPlace*> placeByName;
    // The map points into the caller's vector, which outlives it. If a control is listed twice,
    // emplace keeps the first place.
    for (const ControlPlace& place : places)
        placeByName.emplace(place.control, &place);

    std::map<std::string, std::vector<NameUser>> users; // by objectName, in catalog order
    std::vector<std::string> names;                     // objectNames, in first-use order
    // Records one use of a name. An empty name stands for no control and is skipped, otherwise two
    // modes without one would seem to clash.
    const auto use = [&](const std::string& name, NameUser user) {
        if (name.empty())
            return;
        // The map sorts by name, so the separate list keeps first-use order and lets clashes be
        // reported in the order of the catalog.
        if (!users.count(name))
            names.push_back(name);
        users[name].push_back(std::move(user));
    };
    // The first field seen for each shared control, as the pattern that later modes are compared
    // with.
    std::map<std::string, std::pair<const ModeRow*, const ModeField*>> firstShared;
    std::set<std::string> placed;

    for (const ModeRow& row : catalog) {
        use(row.optionName, {userOf(row, "option button"), ""});
        use(row.startName, {userOf(row, "START button"), ""});
        use(row.helpItemName, {userOf(row, "Help menu item"), ""});
        // Made anew for each mode: a control may return in another mode, but two fields of one
        // mode can never be served by the same one.
        std::set<std::string> ownControls;
        for (const ModeField& field : row.fields) {
            const std::string who = fieldOf(row, field);
            if (field.controlName.empty()) {
                problems.push_back(who + ": it has no objectName for its control");
                continue;
            }
            // Skipping the rest here keeps the repeated field from being recorded as a second
            // user, which would report the same mistake twice.
            if (!ownControls.insert(field.controlName).second) {
                problems.push_back(who + ": its control " + field.controlName +
                                   " is another field's of the same mode");
                continue;
            }
            // For example, a shared field with control "txtA" is recorded with "txtA", an unshared
            // one with an empty text.
            const std::string shared = field.shared ? field.controlName : std::string();
            use(field.controlName,
                {userOf(row, "field " + quoted(field.key) + " (control)"), shared});
            // A tick field has no separate label to register, and for the same reason needs no
            // label room in its place below.
            if (!field.isTick())
                use(field.labelName,
                    {userOf(row, "field " + quoted(field.key) + " (label)"), shared});

            const auto place = placeByName.find(field.controlName);
            if (place == placeByName.end()) {
                problems.push_back(who + ": its control " + field.controlName +
                                   " has no place in the window's layout table "
                                   "(app/mode_layout.cpp), so it would never be shown");
            } else {
                // Noted even when the label has no room, so that the place is not also reported as
                // unused.
                placed.insert(field.controlName);
                if (!field.isTick() && place->second->labelRect.isEmpty())
                    problems.push_back(who + ": the place of " + field.controlName +
                                       " in the window's layout table has no room for its "
                                       "label " +
                                       field.labelName);
            }
            if (field.shared) {
                // The emplace succeeds only for the first mode with this control. Comparing each
                // later field with that one is enough, because equality with the first makes them
                // all equal to each other.
                const auto [first, isFirst] =
                    firstShared.emplace(field.controlName, std::pair{&row, &field});
                if (!isFirst && !sameControl(*first->second.second, field))
                    problems.push_back(who + ": it shares the control " + field.controlName +
                                       " with mode " + quoted(first->second.first->caption) +
                                       ", but not its key, kind, caption, label, initial text, "
                                       "length or choices; one control cannot show both");
            }
        }
    }

    for (const std::string& name : names) {
        const std::vector<NameUser>& all = users[name];
        // Every later user is measured against the first. If the first is an unshared "txtA" and
        // two shared fields follow, both are reported; if all three are shared with the same
        // control, none is.
        for (std::size_t i = 1; i < all.size(); ++i) {
            const bool sharedOnPurpose =
                !all[i].sharedAs.empty() && all[i].sharedAs == all[0].sharedAs;
            if (!sharedOnPurpose) {
                std::string who = all[i].who;
                // Turns "mode" into "Mode", as the text now opens the sentence. The description
                // always starts with that word, so index 0 exists.
                who[0] = 'M';
                problems.push_back(who + " and " + all[0].who + " share the objectName " + name +
                                   "; one control may serve the fields of several modes only "
                                   "where each of them is marked shared");
            }
        }
    }

    // The reverse direction: a place left over after a field was renamed or removed.
    for (const ControlPlace& place : places) {
        if (!placed.count(place.control))
            problems.push_back(std::string("The window's layout table places ") + place.control +
                               ", which no mode's field has");
    }
    return problems;
}

void checkCatalogFitsLayout()
{
#ifndef NDEBUG
    // A static initializer runs once per process, so repeated calls do not walk the catalog again.
    static const bool checked = [] {
        const std::vector<std::string> problems =
            catalogLayoutProblems(modeCatalog(), modeControlPlaces());
        if (!problems.empty()) {
            std::string text = "The mode catalog does not fit the window's layout:";
            for (const std::string& problem : problems)
                text += "\n  " + problem;
            // The text goes in as an argument, so a percent sign in a caption is not read as a
            // format. qFatal ends the program after printing it.
            qFatal("%s", text.c_str());
        }
        return true;
    }();
    (void)checked;
#endif
}

} // namespace varnholt
