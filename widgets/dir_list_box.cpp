// The directory list's rows: first the chain of folders from "/" down to the current
// directory, each one step further in and shown as an open folder, then the current
// directory's sub-folders one step further still, closed, in natural order. A delegate
// paints each row at its depth. Paths are kept lexically normal, so the same folder
// reached by two ways is one path and moving there raises no change.
#include "widgets/dir_list_box.h"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "convert/file_services.h"
#include "names/directory_reader.h"
#include "names/natural_order.h"
#include "widgets/normal_path.h"

namespace varnholt {
namespace {

constexpr int depthRole = Qt::UserRole + 1;

std::filesystem::path normalDirectory(const std::filesystem::path& directory)
{
    if (directory.empty())
        throw FileError(std::make_error_code(std::errc::no_such_file_or_directory), directory);
    std::error_code error;
    std::filesystem::path result = normalDirectoryPath(directory, error);
    if (error)
        throw FileError(error, directory);
    return result;
}

// Draws a row moved in by its depth; the highlight starts where the row's icon does.
class DepthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem moved(option);
        moved.rect.setLeft(option.rect.left() + indentOf(option, index));
        QStyledItemDelegate::paint(painter, moved, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indentOf(option, index);
        return size;
    }

private:
    static int indentOf(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        return index.data(depthRole).toInt() * option.fontMetrics.height() * 3 / 4;
    }
};

} // namespace

class DirListBox::Model : public QAbstractListModel {
public:
    struct Row {
        std::filesystem::path path;
        QString text;
        int depth;
        bool open;
    };

    explicit Model(QObject* parent) : QAbstractListModel(parent) {}

    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    const Row& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Row& r = row(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return r.text;
        case Qt::DecorationRole:
            if (m_openIcon.isNull()) {
                m_openIcon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
                m_closedIcon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
            }
            return r.open ? m_openIcon : m_closedIcon;
        case depthRole:
            return r.depth;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }

private:
    std::vector<Row> m_rows;
    mutable QIcon m_openIcon;
    mutable QIcon m_closedIcon;
};

DirListBox::DirListBox(QWidget* parent) : QListView(parent), m_model(new Model(this))
{
    setUp();
    // The list starts on the process's current directory: the folder the program was
    // started in is the first one the user sees.
    std::error_code ignored;
    const auto start = std::filesystem::current_path(ignored);
    try {
        m_path = normalDirectory(start);
        showRows(readFolderNames(m_path));
    } catch (const FileError&) {
        showRows({});
    }
}

DirListBox::DirListBox(const FolderListing& start, QWidget* parent)
    : QListView(parent), m_model(new Model(this))
{
    setUp();
    try {
        m_path = normalDirectory(start.directory);
        showRows(start.folders);
    } catch (const FileError&) {
        showRows({});
    }
}

void DirListBox::setUp()
{
    setModel(m_model);
    setItemDelegate(new DepthDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { openEntry(index.row()); });
}

DirListBox::~DirListBox() = default;

std::filesystem::path DirListBox::path() const
{
    return m_path;
}

void DirListBox::setPath(const std::filesystem::path& directory)
{
    const auto target = normalDirectory(directory);
    auto folders = readFolderNames(target);
    const bool differs = target != m_path;
    m_path = target;
    showRows(std::move(folders));
    if (differs)
        emit changed();
}

void DirListBox::refresh()
{
    try {
        showRows(readFolderNames(m_path));
    } catch (const FileError&) {
        showRows({});
    }
}

void DirListBox::showRows(std::vector<std::string> folders)
{
    sortNaturally(folders);
    std::vector<Model::Row> rows;
    std::filesystem::path chain;
    int depth = 0;
    for (const auto& part : m_path) {
        chain /= part;
        rows.push_back({chain, QString::fromStdString(part.native()), depth++, true});
    }
    const int current = static_cast<int>(rows.size()) - 1;
    for (auto& name : folders) {
        const QString text = QString::fromStdString(name);
        rows.push_back({m_path / name, text, depth, false});
    }
    m_model->setRows(std::move(rows));
    if (current >= 0)
        setCurrentIndex(m_model->index(current));
}

void DirListBox::openEntry(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const auto directory = m_model->row(row).path;
    try {
        setPath(directory);
    } catch (const FileError& error) {
        // A folder that cannot be opened stays closed; the list stays where it was and
        // its owner tells the user why.
        emit openFailed(QString::fromStdString(error.fullText()));
    }
}

void DirListBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (currentIndex().isValid())
            openEntry(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace varnholt
