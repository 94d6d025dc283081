#include "app/frm_preview.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "app/preview_model.h"
#include "convert/messages.h"

namespace varnholt {

namespace {

// A plan made sooner than this shows without a word about planning, so that typing in a
// small folder does not make the summary flicker.
constexpr int kPlanningNoticeMilliseconds = 150;

// Narrower or lower than this, three columns of names and a few rows no longer read.
constexpr int kUsableWidth = 440;
constexpr int kUsableHeight = 200;
constexpr int kWantedWidth = 560;

// A plan of a million entries leaves hundreds of megabytes of freed lookup tables behind,
// which the allocator would otherwise keep for the process: they go back to the system.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// A plan's rows and lookup tables are blocks of megabytes, made and let go of at every
// plan. glibc maps such blocks apart from the heap only until the first of them is freed;
// then it raises its threshold and takes them from the heap, where what they leave behind
// lies between small blocks and cannot be given back (some 40 MB for a million entries).
// A fixed threshold keeps them apart, so that each goes back to the system when freed.
void keepLargeBlocksApart()
{
#ifdef __GLIBC__
    static std::once_flag set;
    std::call_once(set, [] {
        constexpr int kLargeBlockBytes = 256 * 1024;
        ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    });
#endif
}

// Room for a cell's margins beside its text.
constexpr int kCellMargin = 16;

int clampInto(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length + 1));
}

} // namespace

QRect frameBeside(const QRect& available, const QRect& occupied, QSize wanted)
{
    const int height = std::min(wanted.height(), available.height());
    // Above or below, the window may be as wide as the one it keeps clear of.
    const int width = std::min(std::max(wanted.width(), occupied.width()), available.width());
    const int top = clampInto(occupied.top(), height, available.top(), available.bottom());
    const int left = clampInto(occupied.left(), width, available.left(), available.right());
    const int roomRight = std::min(wanted.width(), available.right() - occupied.right());
    const int roomLeft = std::min(wanted.width(), occupied.left() - available.left());
    const int roomBelow = std::min(wanted.height(), available.bottom() - occupied.bottom());
    const int roomAbove = std::min(wanted.height(), occupied.top() - available.top());
    const std::array<QRect, 4> sides = {QRect(occupied.right() + 1, top, roomRight, height),
                                        QRect(occupied.left() - roomLeft, top, roomLeft, height),
                                        QRect(left, occupied.bottom() + 1, width, roomBelow),
                                        QRect(left, occupied.top() - roomAbove, width, roomAbove)};
    // A side shows more rows of a list than a band above or below the window does.
    const auto roomiest = [](auto first, auto last) {
        QRect best;
        for (auto side = first; side != last; ++side) {
            if (side->width() < kUsableWidth || side->height() < kUsableHeight)
                continue;
            if (best.isEmpty() || side->width() * side->height() > best.width() * best.height())
                best = *side;
        }
        return best;
    };
    const QRect beside = roomiest(sides.begin(), sides.begin() + 2);
    return beside.isEmpty() ? roomiest(sides.begin() + 2, sides.end()) : beside;
}

FrmPreview::FrmPreview(Planner planner, QWidget* parent)
    : QWidget(parent, Qt::Window), m_planner(std::move(planner)), m_model(new PreviewModel(this))
{
    keepLargeBlocksApart();
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Varnholt - Preview"));
    setAccessibleName(QStringLiteral("Preview"));
    setAccessibleDescription(
        QStringLiteral("What START would do now with each selected file, and a summary"));

    m_summaryIcon = new QLabel(this);
    m_summaryIcon->setObjectName(QStringLiteral("lblSummaryIcon"));
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setTextFormat(Qt::PlainText);
    lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSummary->setAccessibleDescription(QStringLiteral(
        "How many selected files START would copy or rename, leave alone or stop at"));

    grdPlan = new QTableView(this);
    grdPlan->setObjectName(QStringLiteral("grdPlan"));
    grdPlan->setModel(m_model);
    grdPlan->setAccessibleName(QStringLiteral("Planned names"));
    grdPlan->setAccessibleDescription(QStringLiteral(
        "One row for each selected file, in list order: old name, new name and status; "
        "rows with a problem have a warning icon and a status that begins with Problem"));
    grdPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPlan->setWordWrap(false);
    grdPlan->setTextElideMode(Qt::ElideMiddle);
    grdPlan->setAlternatingRowColors(true);
    grdPlan->verticalHeader()->hide();
    // Fixed row heights: a view of 100,000 rows then never measures them.
    grdPlan->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdPlan->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The names come first: they take what they need (see fitColumns), the status the rest.
    QHeaderView* header = grdPlan->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);

    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_summaryIcon);
    summaryRow->addWidget(lblSummary, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(summaryRow);
    column->addWidget(grdPlan, 1);
    setFocusProxy(grdPlan);

    m_worker.setMaxThreadCount(1);
    m_planningNotice.setSingleShot(true);
    m_planningNotice.setInterval(kPlanningNoticeMilliseconds);
    connect(&m_planningNotice, &QTimer::timeout, this, &FrmPreview::showPlanning);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (isVisible())
            updateNow();
    });
    resize(kWantedWidth, 480);
}

void FrmPreview::scheduleUpdate()
{
    if (!isVisible())
        m_missedChange = true;
    m_settle.start();
}

FrmPreview::~FrmPreview()
{
    m_stopPlan.request_stop();
    m_worker.waitForDone();
}

void FrmPreview::updateNow()
{
    m_settle.stop();
    auto job = m_planner();
    if (!job)
        return;
    m_stopPlan.request_stop();
    m_stopPlan = std::stop_source();
    const unsigned long long number = ++m_plansAsked;
    m_planning = true;
    if (!m_planningNotice.isActive())
        m_planningNotice.start();
    // The names after each step stay on this thread: the worker only hands them back.
    auto shown = std::make_shared<const PlanJob>(PlanJob{job->request, {}, job->stepNames});
    job->stepNames.reset();
    m_worker.start([this, job = std::move(*job), shown, stop = m_stopPlan.get_token(), number] {
        const auto send = [this, shown, number](PlanBatch made) {
            // Handed to the window's thread; dropped there if the window is gone by then,
            // or if a newer plan has been asked for meanwhile.
            auto batch = std::make_shared<PlanBatch>(std::move(made));
            QMetaObject::invokeMethod(
                this,
                [this, number, shown, batch] { batchMade(number, *shown, std::move(*batch)); },
                Qt::QueuedConnection);
        };
        // The last batch waits until the plan's lookup tables are given back, so that the
        // plan is done when the window says so.
        std::optional<PlanBatch> last;
        const auto take = [&](PlanBatch made) {
            if (stop.stop_requested())
                return;
            if (made.last)
                last = std::move(made);
            else
                send(std::move(made));
        };
        job.plan(*job.request, stop, take);
        giveBackFreedMemory();
        if (last && !stop.stop_requested())
            send(std::move(*last));
    });
}

void FrmPreview::batchMade(unsigned long long number, const PlanJob& job, PlanBatch batch)
{
    if (number != m_plansAsked)
        return;
    const std::shared_ptr<const RunRequest>& request = job.request;
    const bool first = batch.first == 0;
    const bool last = batch.last;
    const std::string fieldProblem = batch.fieldProblem;
    m_model->showBatch(request, std::move(batch), job.stepNames);
    if (first) {
        m_nameWidths = {widestOldName(request), widestText(PreviewModel::NewName)};
        fitColumns();
    }
    if (!last)
        return;
    // The counts are those of the whole plan: until its last rows the summary says it is
    // planning, once a plan takes a while.
    m_planning = false;
    m_planningNotice.stop();
    showSummary(fieldProblem);
    // The rows of the plan before were let go of here, on the window's thread.
    giveBackFreedMemory();
}

void FrmPreview::showPlanning()
{
    const QString text = QStringLiteral("Planning...");
    lblSummary->setText(text);
    lblSummary->setAccessibleName(QStringLiteral("Summary: ") + text);
    m_summaryIcon->setVisible(false);
}

QString FrmPreview::summaryText(const std::string& fieldProblem, const PlanRows& rows,
                                Transfer transfer)
{
    if (!fieldProblem.empty())
        return QStringLiteral("START would stop before the first file: ") + oneLine(fieldProblem);
    if (rows.empty())
        return QString::fromUtf8(messages::kNoFilesSelected);
    return QString::fromStdString(rows.tally().summary(transfer));
}

void FrmPreview::showSummary(const std::string& fieldProblem)
{
    const PlanRows& rows = m_model->plannedRows();
    const QString summary = summaryText(fieldProblem, rows, m_model->transfer());
    const bool problems = !fieldProblem.empty() || rows.tally().problemCount() > 0 || rows.empty();
    lblSummary->setText(summary);
    lblSummary->setAccessibleName(QStringLiteral("Summary: ") + summary);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_summaryIcon->setPixmap(
        problems ? style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side)
                 : QPixmap());
    m_summaryIcon->setVisible(problems);
}

void FrmPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

// The widest text of a column among its first rows: a long plan is measured by a sample,
// so that showing it never waits on a million names.
int FrmPreview::widestText(int column) const
{
    constexpr int kMeasuredRows = 2000;
    const QFontMetrics metrics = grdPlan->fontMetrics();
    int widest = metrics.horizontalAdvance(
        m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    const int rows = std::min(m_model->rowCount(), kMeasuredRows);
    for (int row = 0; row < rows; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(
                                      m_model->data(m_model->index(row, column)).toString()));
    return widest;
}

int FrmPreview::widestOldName(const std::shared_ptr<const RunRequest>& request)
{
    const bool measured =
        m_model->rowCount() > 0 && request && m_oldNamesMeasured.lock() == request;
    if (!measured) {
        m_nameWidths[0] = widestText(PreviewModel::OldName);
        m_oldNamesMeasured = m_model->rowCount() > 0 ? request : nullptr;
    }
    return m_nameWidths[0];
}

std::pair<int, int> nameColumnWidths(int room, std::pair<int, int> wanted)
{
    const auto [oldName, newName] = wanted;
    if (oldName + newName <= room)
        return wanted;
    const int half = room / 2;
    if (oldName <= half)
        return {oldName, room - oldName};
    if (newName <= half)
        return {room - newName, newName};
    return {half, room - half};
}

// The status column keeps room for its heading and the word of a row that goes well, with
// the icon a problem row has.
int FrmPreview::leastStatusWidth() const
{
    const QFontMetrics metrics = grdPlan->fontMetrics();
    int widest = metrics.horizontalAdvance(
        m_model->headerData(PreviewModel::Status, Qt::Horizontal).toString());
    for (const Transfer transfer : {Transfer::Copy, Transfer::Move})
        widest = std::max(widest, metrics.horizontalAdvance(
                                      PreviewModel::statusCaption(PlanStatus::Rename, transfer)));
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return widest + icon + kCellMargin;
}

void FrmPreview::fitColumns()
{
    const int available = grdPlan->viewport()->width();
    if (available <= 0)
        return;
    // The narrowest a name column gets, where even the status's least would not leave it.
    constexpr int kLeastNameWidth = 40;
    const int leastStatus = leastStatusWidth();
    const int room = std::max(2 * kLeastNameWidth, available - leastStatus);
    const auto [oldName, newName] =
        nameColumnWidths(room, {m_nameWidths[0] + kCellMargin, m_nameWidths[1] + kCellMargin});
    QHeaderView* header = grdPlan->horizontalHeader();
    // The status stretches over the rest, but never below the width it was last given.
    header->resizeSection(PreviewModel::Status, leastStatus);
    header->resizeSection(PreviewModel::OldName, oldName);
    header->resizeSection(PreviewModel::NewName, newName);
}

void FrmPreview::showBeside(const QWidget* window)
{
    if (!m_placed && window) {
        m_placed = true;
        placeBeside(window);
    }
    show();
    raise();
    activateWindow();
}

// The window goes where it covers no part of the main window; on a screen too small for
// that, the window manager places it.
void FrmPreview::placeBeside(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect occupied = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins frame(client.left() - occupied.left(), client.top() - occupied.top(),
                         occupied.right() - client.right(), occupied.bottom() - client.bottom());
    const QRect place =
        frameBeside(screen->availableGeometry(), occupied, QSize(kWantedWidth, occupied.height()));
    if (place.isEmpty())
        return;
    setGeometry(place.marginsRemoved(frame));
}

void FrmPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rows planned before a change the closed window missed are not shown again.
    if (m_missedChange) {
        m_missedChange = false;
        m_model->clear();
        showPlanning();
    }
    updateNow();
}

void FrmPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace varnholt
