// The target check of the rows and the page rows of multipage documents.

#include "cLinkList.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/NetworkPaths.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace {

const QString kUrl = QStringLiteral("URL");
// How long checked icons wait to be shown together.
constexpr int kShowCheckedMs = 100;
// How long a check holds back the list's paints at most.
constexpr int kHoldPaintsMs = 30;

// Holds back the paints of a view while it lives, at most for kHoldPaintsMs:
// the rows on screen are checked in a moment on a local disk, and their
// icons are then painted with the freshly sorted and marked rows, in one
// paint of the list rather than one before the check and one after. A slow
// check shows the list first.
class PaintHold {
public:
    explicit PaintHold(QWidget* view) {
        if (!view || !view->updatesEnabled())
            return;
        m_view = view;
        view->setUpdatesEnabled(false);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { release(); });
        m_timer.start(kHoldPaintsMs);
    }
    ~PaintHold() { release(); }
    PaintHold(const PaintHold&) = delete;
    PaintHold& operator=(const PaintHold&) = delete;

private:
    void release() {
        m_timer.stop();
        if (m_view)
            m_view->setUpdatesEnabled(true);
        m_view = nullptr;
    }
    QPointer<QWidget> m_view;
    QTimer m_timer;
};

// The icon the check gives a row; current is the icon the load gave it.
Variant checkedIcon(bool checkFiles, const QString& target, const TargetProbeResult& found,
                    const Variant& current) {
    const bool urlFile = IsUrlFile(Variant(target));
    const bool web = urlFile || IsWebAddress(Variant(target));
    if (checkFiles) {
        if (found.isFile)
            return urlFile ? Variant(kUrl) : current;
        if (found.isFolder)
            return Variant(QStringLiteral("FoldOpen"));
        return Variant(web ? kUrl : QStringLiteral("STOP"));
    }
    return web ? Variant(kUrl) : current;
}

} // namespace

void cLinkList::LoadLinkPages(ListItem* HeadItmX) {
    if (!HeadItmX)
        return;
    const QString headKey = HeadItmX->Key();
    const Variant headId = ListItemKeyToId(headKey);
    if (!HasValue(headId))
        return;
    lvPwCtl& list = lv();
    QPointer<lvPwCtl> guard = lvLinks;
    try {
        list.setSorted(false);
        const std::vector<LinkRecord> pages = ReadPageRows(headId);
        int32_t n = 0;
        for (const LinkRecord& row : pages) {
            ++n;
            // Adding a row pumps events, which may change the list: the head is
            // looked up afresh for every page.
            if (!guard)
                break;
            const int headIndex = guard->ListItems().Item(Variant(headKey))->Index();
            const QString key = QStringLiteral("L") + row.linkId.toString();
            guard->AddChildItem(headIndex, Variant(n), QString(), key);
            ListItem* page = guard ? guard->ListItems().Find(key) : nullptr;
            if (!page)
                break;
            fillRow(page, row.name, row.path, row.dateOpen, row.userName, row.machine);
            page->setSubItems(1, QString());
            page->setSmallIcon(Variant(QStringLiteral("Page")));
        }
    } catch (const AppError& e) {
        showError(e);
    }
}

namespace {

// Calls back on the list's view showing or changing size.
class ShownRowsWatch : public QObject {
public:
    ShownRowsWatch(QObject* parent, std::function<void()> changed)
        : QObject(parent), m_changed(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

// The first and last rows (from 1) the list shows; none while it is hidden.
std::pair<int, int> shownRows(lvPwCtl& list) {
    ListViewCtl& view = list.lvObj();
    const QRect area = view.viewport()->rect();
    const int count = list.ListItems().Count();
    if (!view.isVisible() || area.height() <= 0 || count == 0)
        return {1, 0};
    const QModelIndex top = view.indexAt(area.topLeft());
    const QModelIndex bottom = view.indexAt(QPoint(area.left(), area.bottom()));
    const ListItem* first = top.isValid() ? view.listItemAt(top) : nullptr;
    const ListItem* last = bottom.isValid() ? view.listItemAt(bottom) : nullptr;
    return {first ? int(first->Index()) : 1, last ? int(last->Index()) : count};
}

} // namespace

void cLinkList::CheckMarkLinkExistance() {
    ++m_checkGeneration;
    const uint64_t generation = m_checkGeneration;
    const std::weak_ptr<int> alive = m_alive;
    m_checkActive = false;
    m_checkedKeys.clear();
    for (const StartedProbe& probe : m_startedProbes)
        dropProbe(probe);
    m_startedProbes.clear();
    FinishLinkCheck = false;
    StopLinkCheck = false;
    const PaintHold hold(lvLinks ? lvLinks->lvObj().viewport() : nullptr);
    try {
        lv().Refresh();
        // A sort the list has posted is done first, so rows keep their places
        // while they are walked.
        QCoreApplication::processEvents();
        if (alive.expired() || generation != m_checkGeneration)
            return;
        // Read once for the check; a setting changed meanwhile counts from
        // the next check.
        m_checkShare = std::make_shared<const NetworkPaths>(NetworkPaths::Read());
    } catch (const AppError& e) {
        showError(e);
        if (alive.expired() || generation != m_checkGeneration)
            return;
        FinishLinkCheck = true;
        return;
    }
    m_checkActive = true;
    followShownRows();
    checkShownRows();
}

void cLinkList::followShownRows() {
    if (!lvLinks || m_followedList == lvLinks)
        return;
    m_followedList = lvLinks;
    const std::weak_ptr<int> alive = m_alive;
    const auto later = [this, alive] {
        if (alive.expired() || m_shownCheckQueued || !m_checkActive)
            return;
        m_shownCheckQueued = true;
        // Once the scroll or resize is painted, and once for a burst of them.
        QTimer::singleShot(0, lvLinks, [this, alive] {
            if (alive.expired())
                return;
            m_shownCheckQueued = false;
            checkShownRows();
        });
    };
    ListViewCtl& view = lvLinks->lvObj();
    QObject::connect(view.verticalScrollBar(), &QScrollBar::valueChanged, lvLinks, later);
    QObject::connect(view.verticalScrollBar(), &QScrollBar::rangeChanged, lvLinks, later);
    view.viewport()->installEventFilter(new ShownRowsWatch(view.viewport(), later));
}

void cLinkList::checkShownRows() {
    if (!m_checkActive || !lvLinks)
        return;
    const uint64_t generation = m_checkGeneration;
    // A scroll during a pass widens that pass.
    if (m_passRunning && m_passGeneration == generation) {
        m_shownAgain = true;
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    // True when this pass has to end at once: the list object went away or
    // a newer check or load took over while events were pumped.
    const auto overtaken = [&] { return alive.expired() || generation != m_checkGeneration; };
    m_passRunning = true;
    m_passGeneration = generation;
    FinishLinkCheck = false;
    const QPointer<lvPwCtl> list = lvLinks;
    const std::shared_ptr<const NetworkPaths> share = m_checkShare;
    // Icons are set a few at a time: each one set repaints the list.
    struct Checked {
        int row;
        QString key;
        QString target;
        TargetProbeResult found;
        bool checkFiles;
    };
    std::vector<Checked> pending;
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto show = [&] {
        for (const Checked& c : pending) {
            ListItem* item = !list ? nullptr
                             : c.key.isEmpty()
                                 ? (c.row <= list->ListItems().Count() ? itemAt(c.row) : nullptr)
                                 : list->ListItems().Find(c.key);
            if (item)
                item->setSmallIcon(checkedIcon(c.checkFiles, c.target, c.found, item->SmallIcon()));
        }
        pending.clear();
        sinceShown.restart();
    };
    // The shown rows' probes, started together: the worker runs them back to
    // back rather than waking for one row at a time. Those not awaited when
    // the pass ends are dropped.
    struct Started {
        int row;
        QString key, target, computer;
        StartedProbe probe;
    };
    std::vector<Started> started;
    // Rows checked already, and page rows, which keep their page icon.
    const auto passedOver = [&](int row, const QString& key) {
        return m_checkedKeys.contains(key) || list->GetIndent(row) > 0;
    };
    const auto dropStarted = [this, &started, alive] {
        for (const Started& s : started) {
            dropProbe(s.probe);
            if (!alive.expired())
                std::erase(m_startedProbes, s.probe);
        }
        started.clear();
    };
    const auto startProbes = [&](int first, int last) {
        dropStarted();
        if (!gCheckBrokenLinks)
            return;
        for (int i = first; i <= last && i <= list->ListItems().Count(); ++i) {
            const ListItem* item = itemAt(i);
            Started s{i, item->Key(), item->SubItems(2), item->SubItems(5), nullptr};
            if (passedOver(i, s.key))
                continue;
            s.probe = startProbe(s.target, s.computer, share);
            m_startedProbes.push_back(s.probe);
            started.push_back(std::move(s));
        }
    };
    const auto dropOnExit = qScopeGuard(dropStarted);
    try {
        do {
            m_shownAgain = false;
            const auto [first, last] = shownRows(*list);
            startProbes(first, last);
            size_t next = 0;
            for (int i = first; list && i <= last && i <= list->ListItems().Count(); ++i) {
                ListItem* item = itemAt(i);
                const QString key = item->Key();
                if (passedOver(i, key))
                    continue;
                if (!key.isEmpty())
                    m_checkedKeys.insert(key);
                Checked checked{i, key, item->SubItems(2), {}, gCheckBrokenLinks};
                if (checked.checkFiles) {
                    const QString computer = item->SubItems(5);
                    while (next < started.size() && started[next].row < i)
                        ++next;
                    // The row's started probe, unless events since changed the row.
                    const Started* s = next < started.size() ? &started[next] : nullptr;
                    checked.found = s && s->row == i && s->key == key &&
                                            s->target == checked.target && s->computer == computer
                                        ? awaitProbe(s->probe)
                                        : probeTarget(checked.target, computer, share);
                    if (overtaken())
                        return;
                }
                pending.push_back(std::move(checked));
                if (StopLinkCheck) {
                    StopLinkCheck = false;
                    m_checkActive = false;
                    break;
                }
                if (sinceShown.elapsed() >= kShowCheckedMs)
                    show();
                QCoreApplication::processEvents();
                if (overtaken())
                    return;
            }
            show();
        } while (m_shownAgain && m_checkActive && list);
    } catch (const AppError& e) {
        showError(e);
        if (overtaken())
            return;
    }
    m_passRunning = false;
    FinishLinkCheck = true;
}
