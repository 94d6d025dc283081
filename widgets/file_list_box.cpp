// The file list keeps its names in a light list model over one buffer of raw bytes; the
// text shown is made from them only when the view asks, so a million entries cost their
// bytes and a few more each. Two lists on one folder may share one buffer until either
// changes.
// The selection model is the one truth about the selection: every change of it, from
// whatever source, becomes one selectionClicked, except while the list itself is rebuilt.
#include "widgets/file_list_box.h"

#include <algorithm>
#include <ranges>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QAccessible>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSocketNotifier>

#include "convert/file_services.h"
#include "names/directory_reader.h"
#include "names/folder_changes.h"
#include "names/name_pattern.h"
#include "names/natural_order.h"

namespace varnholt {

class FileListBox::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setNames(std::shared_ptr<const NameList> names)
    {
        beginResetModel();
        m_names = names ? std::move(names) : std::make_shared<const NameList>();
        m_writable = nullptr;
        endResetModel();
    }

    const NameList& names() const { return *m_names; }
    // Shared: the list copies its names before it next changes them.
    std::shared_ptr<const NameList> sharedNames() const { return m_names; }

    // Where the name stands in the list's natural order, and whether it is there.
    std::pair<int, bool> find(std::string_view name) const
    {
        const NameList& names = *m_names;
        const auto rows = std::views::iota(std::size_t{0}, names.size());
        const auto at = static_cast<std::size_t>(
            std::ranges::partition_point(
                rows, [&](std::size_t row) { return naturalLess(names[row], name); }) -
            rows.begin());
        const bool found = at < names.size() && names[at] == name;
        return {static_cast<int>(at), found};
    }

    void insert(int row, std::string_view name)
    {
        beginInsertRows({}, row, row);
        ownNames().insert(static_cast<std::size_t>(row), name);
        endInsertRows();
    }

    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        ownNames().erase(static_cast<std::size_t>(row));
        endRemoveRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_names->size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::DisplayRole)
            return displayText((*m_names)[static_cast<std::size_t>(index.row())]);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }

    static QString displayText(std::string_view name)
    {
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }

private:
    // Another list may show the same names: the first change makes them this list's own.
    NameList& ownNames()
    {
        if (!m_writable || m_names.use_count() > 1) {
            auto own = std::make_shared<NameList>(*m_names);
            m_writable = own.get();
            m_names = std::move(own);
        }
        return *m_writable;
    }

    std::shared_ptr<const NameList> m_names = std::make_shared<const NameList>();
    NameList* m_writable = nullptr; // m_names, when this list made them and may change them
};

FileListBox::FileListBox(QWidget* parent) : FileListBox(nullptr, parent) {}

FileListBox::FileListBox(const FolderListing& start, QWidget* parent) : FileListBox(&start, parent)
{
}

FileListBox::FileListBox(const FolderListing* start, QWidget* parent)
    : QListView(parent), m_model(new Model(this)), m_changes(std::make_unique<FolderChanges>()),
      m_pattern(QStringLiteral("*.*"))
{
    setUp();
    if (start) {
        m_path = start->directory;
        replaceNames(start->files);
    } else {
        readCurrentDirectory();
    }
    watchFolder();
}

FileListBox::~FileListBox() = default;

void FileListBox::setUp()
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_selectedRowsValid = false;
        if (!m_quiet)
            emit selectionClicked();
    });
}

void FileListBox::readCurrentDirectory()
{
    // The list starts on the process's current directory, as the directory list does, so
    // a new pane shows the same folder in both lists.
    std::error_code ignored;
    m_path = std::filesystem::current_path(ignored);
    try {
        replaceNames(readShownNames(m_path));
    } catch (const FileError&) {
        replaceNames({});
    }
}

// A new watch: changes told for the folder shown before are gone with the old one.
void FileListBox::watchFolder()
{
    delete m_notifier;
    m_notifier = nullptr;
    m_changes->stop();
    if (!m_watching || !m_changes->watch(m_path))
        return;
    m_notifier = new QSocketNotifier(m_changes->descriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FileListBox::applyFolderChanges);
}

void FileListBox::setWatching(bool watching)
{
    if (watching == m_watching)
        return;
    m_watching = watching;
    watchFolder();
}

void FileListBox::applyFolderChanges()
{
    if (!m_watching)
        return;
    // Beyond this many names, one read of the folder costs less than moving rows one by one.
    constexpr std::size_t kFollowedOneByOne = 256;
    const FolderChanges::Batch batch = m_changes->take();
    if (batch.readAgain || batch.names.size() > kFollowedOneByOne) {
        rereadKeepingSelection();
        if (batch.readAgain)
            watchFolder();
        emit namesChanged();
        return;
    }
    const NamePattern pattern(m_pattern.toStdString());
    bool changed = false;
    m_quiet = true;
    for (const std::string& name : batch.names)
        changed = followName(name, pattern) || changed;
    m_quiet = false;
    m_selectedRowsValid = false;
    if (changed)
        emit namesChanged();
}

bool FileListBox::followName(const std::string& name, const NamePattern& pattern)
{
    const bool listed = pattern.matches(name) && isListedFile(m_path / name);
    const auto [row, found] = m_model->find(name);
    if (listed && !found)
        m_model->insert(row, name);
    else if (!listed && found)
        m_model->remove(row);
    else
        return false;
    return true;
}

void FileListBox::rereadKeepingSelection()
{
    std::vector<std::string> chosen;
    for (int row = 0; row < listCount(); ++row) {
        if (selected(row))
            chosen.push_back(list(row));
    }
    std::shared_ptr<const NameList> names;
    try {
        names = readShownNames(m_path);
    } catch (const FileError&) {
        // The folder went: the list empties, as a refresh would leave it.
    }
    m_quiet = true;
    m_model->setNames(std::move(names));
    selectionModel()->clear();
    QItemSelection keep;
    for (const std::string& name : chosen) {
        if (const auto [row, found] = m_model->find(name); found)
            keep.select(m_model->index(row), m_model->index(row));
    }
    selectionModel()->select(keep, QItemSelectionModel::Select);
    m_selectedRowsValid = false;
    m_quiet = false;
}

std::shared_ptr<const NameList>
FileListBox::readShownNames(const std::filesystem::path& directory) const
{
    NameList names = readFileNameList(directory);
    const NamePattern pattern(m_pattern.toStdString());
    if (!pattern.matchesEverything())
        names.keepIf([&](std::string_view name) { return pattern.matches(name); });
    sortNaturally(names);
    return std::make_shared<const NameList>(std::move(names));
}

void FileListBox::replaceNames(std::shared_ptr<const NameList> names)
{
    m_quiet = true;
    m_model->setNames(std::move(names));
    selectionModel()->clear();
    m_selectedRowsValid = false;
    m_quiet = false;
    scrollToTop();
}

void FileListBox::setPath(const std::filesystem::path& directory)
{
    replaceNames(readShownNames(directory));
    m_path = directory;
    watchFolder();
    emit pathChanged();
}

std::filesystem::path FileListBox::path() const
{
    return m_path;
}

void FileListBox::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    refresh();
}

QString FileListBox::pattern() const
{
    return m_pattern;
}

void FileListBox::refresh()
{
    try {
        replaceNames(readShownNames(m_path));
    } catch (const FileError&) {
        replaceNames({});
        throw;
    }
    watchFolder();
}

void FileListBox::refreshLike(const FileListBox& other)
{
    if (other.m_path != m_path || other.m_pattern != m_pattern) {
        refresh();
        return;
    }
    replaceNames(other.names());
    watchFolder();
}

int FileListBox::listCount() const
{
    return m_model->rowCount();
}

std::shared_ptr<const NameList> FileListBox::names() const
{
    return m_model->sharedNames();
}

std::string FileListBox::list(int index) const
{
    if (index < 0 || index >= listCount())
        return {};
    return std::string(m_model->names()[static_cast<std::size_t>(index)]);
}

bool FileListBox::selected(int index) const
{
    if (index < 0 || index >= listCount())
        return false;
    if (!m_selectedRowsValid) {
        m_selectedRows.assign(static_cast<std::size_t>(listCount()), 0);
        for (const QItemSelectionRange& range : selectionModel()->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                m_selectedRows[static_cast<std::size_t>(row)] = 1;
        }
        m_selectedRowsValid = true;
    }
    return m_selectedRows[static_cast<std::size_t>(index)] != 0;
}

void FileListBox::setSelected(int index, bool selected)
{
    if (index < 0 || index >= listCount())
        return;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::Deselect;
    if (selected)
        command = selectionMode() == QAbstractItemView::SingleSelection
                      ? QItemSelectionModel::ClearAndSelect
                      : QItemSelectionModel::Select;
    selectionModel()->select(m_model->index(index), command);
}

void FileListBox::selectAll()
{
    if (selectionMode() != QAbstractItemView::ExtendedSelection &&
        selectionMode() != QAbstractItemView::MultiSelection)
        return;
    const int count = listCount();
    if (count == 0)
        return;
    m_quiet = true;
    selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(count - 1)),
                             QItemSelectionModel::Select);
    m_quiet = false;
    emit selectionClicked();
}

int FileListBox::selectedCount() const
{
    // The ranges of a selection never overlap, so their heights add up to the count.
    int count = 0;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        count += range.height();
    return count;
}

// QListView tells assistive technology of the first row selected and the first row
// deselected, but finds each by listing every row of the change first: a million rows for
// a Select All over a large folder, a tenth of a second with the accessibility bus on.
// The first row of the first range is that row, found at once; the list hides no rows,
// so a row's place in the view is its row. The rest is the item view's own handling.
void FileListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        tellAssistiveTechnology(selected, QAccessible::SelectionAdd);
        tellAssistiveTechnology(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void FileListBox::tellAssistiveTechnology(const QItemSelection& change, int eventType)
{
    const auto first =
        std::find_if(change.begin(), change.end(), [](const QItemSelectionRange& range) {
            return range.isValid() && !range.isEmpty();
        });
    if (first == change.end())
        return;
    QAccessibleEvent event(this, static_cast<QAccessible::Event>(eventType));
    event.setChild(first->top());
    QAccessible::updateAccessibility(&event);
}

void FileListBox::setSingleSelection(bool single)
{
    setSelectionMode(single ? QAbstractItemView::SingleSelection
                            : QAbstractItemView::ExtendedSelection);
}

} // namespace varnholt
