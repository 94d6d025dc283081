/*
 * Puts each question in a modal Qt input dialog and blocks until it closes, converting text
 * between std::string and QString as UTF-8. The accepted flag, not the text, decides whether the
 * user cancelled.
 */
#include "app/preset_asker.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

namespace varnholt {

std::optional<std::string> DialogPresetAsker::askName(const std::string& title,
                                                      const std::string& prompt)
{
    bool accepted = false;
    const QString name =
        QInputDialog::getText(m_parent, QString::fromStdString(title),
                              QString::fromStdString(prompt), QLineEdit::Normal, {}, &accepted);
    if (!accepted)
        return std::nullopt;
    // An empty name that was accepted comes back as an empty string, distinct from a cancel;
    // judging it is left to the caller.
    return name.toStdString();
}

std::optional<std::string> DialogPresetAsker::choose(const std::string& title,
                                                     const std::string& prompt,
                                                     const std::vector<std::string>& names)
{
    QStringList items;
    for (const std::string& name : names)
        items << QString::fromStdString(name);
    bool accepted = false;
    // The first name is preselected, and the list is not editable, so the user can pick a name but
    // not type one.
    const QString chosen =
        QInputDialog::getItem(m_parent, QString::fromStdString(title),
                              QString::fromStdString(prompt), items, 0, false, &accepted);
    if (!accepted)
        return std::nullopt;
    return chosen.toStdString();
}

} // namespace varnholt
