// The shell watcher's reports: new files go to the intake; renamed files and
// folders take their links along and are written to the rename log. The
// watcher is told which documents the links name, so that it follows them
// even through changes it missed, and a watch limit it ran into is told to
// the user.

#include "F_MAIN.h"
#include "MainWindowLog.h"

#include "NewFileIntake.h"

#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/FollowedPathsRead.h"
#include "app/docmodel/LinkListStore.h"
#include "app/docmodel/RenameChain.h"
#include "app/docmodel/RenameFollower.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/widgets/FontFallbackWarmUp.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListItems.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The rows on show take the new paths as the database did: a network path
// for every computer, a local one for this computer's links only, none a
// link that could not follow. A burst of renames goes over the rows once, each
// row taking the renames that meet it in their order, so that thousands of
// renames beside a big folder on show never hold the window for long.
void followInRows(ListItems& rows, const std::vector<const RenameResult*>& renames) {
    constexpr int kPath = 2;
    constexpr int kComputer = 5;
    if (renames.empty() || rows.Count() == 0)
        return;
    const QString machine = GetMachineName().toString();
    std::vector<PathRename> seen;
    for (const RenameResult* r : renames)
        seen.push_back(r->rename);
    const RenameChain chain(std::move(seen));
    for (int i = 1; i <= rows.Count(); ++i) {
        ListItem* row = rows.Item(Variant(i));
        const bool ours = row->SubItems(kComputer) == machine;
        const QString before = row->SubItems(kPath);
        const QString path = chain.Follow(before, [&](size_t r, const QString& at) {
            const std::vector<RefusedMove>& refused = renames[r]->refused;
            return (ours || renames[r]->network) &&
                   std::none_of(refused.begin(), refused.end(),
                                [&](const RefusedMove& m) { return m.from == at; });
        });
        if (path == before)
            continue;
        row->setSubItems(kPath, path);
        row->setSmallIcon(
            Variant(FileExists(path) ? QStringLiteral("Link") : QStringLiteral("STOP")));
    }
}

// The links' files are read again this often, so that links added since are
// followed through missed changes too.
constexpr int kFollowRefreshMs = 5 * 60 * 1000;
// Renames seen within this long are handed over together.
constexpr int kRenameGatherMs = 50;
// Files made are checked against the links this often at most: a burst of
// them (a build, an unpacked archive) costs a few statements a batch, and
// each batch opens a connection.
constexpr int kCreatedGatherMs = 2000;

// Hands the gathered changes over within ms at the latest.
void handOverWithin(QTimer& flush, int ms) {
    if (!flush.isActive() || flush.remainingTime() > ms)
        flush.start(ms);
}
// The read of the links' files waits this long after the window's first
// paint, while the window manager frames it and it is fitted on the screen.
constexpr int kFollowAfterPaintMs = 500;

} // namespace

void F_MAIN::connectWatch() {
    connect(QSpyActX, &Orriswatch::ShellUpdated, this, &F_MAIN::QSpyActX_ShellUpdated);
    connect(QSpyActX, &Orriswatch::WatchLimitReached, this, &F_MAIN::QSpyActX_WatchLimitReached);
    // Gathered with the renames and written after them (a rename writes the
    // identity at its new path itself).
    connect(QSpyActX, &Orriswatch::FollowedFileReplaced, this, [this](const QString& path) {
        if (m_unloaded)
            return;
        m_replaced.push_back(path);
        handOverWithin(m_renameFlush, kRenameGatherMs);
    });
    // What was renamed during the gap is followed now; the list of the
    // links' files is read again for the next one.
    connect(QSpyActX, &Orriswatch::WatchCaughtUp, this, &F_MAIN::FollowLinkedFiles);
    m_followTimer.setInterval(kFollowRefreshMs);
    connect(&m_followTimer, &QTimer::timeout, this, &F_MAIN::FollowLinkedFiles);
    m_renameFlush.setSingleShot(true);
    connect(&m_renameFlush, &QTimer::timeout, this, &F_MAIN::FollowGatheredRenames);
    m_renameFollower = std::make_unique<RenameFollower>();
    connect(m_renameFollower.get(), &RenameFollower::Done, this, &F_MAIN::renamesFollowed);
}

void F_MAIN::keepFollowedIdentities() {
    // Identities are this computer's: a shared database is used from others
    // too, and another database in this home has links of its own.
    const QString database =
        gDbKind == 2 ? QStringLiteral("server:%1/%2").arg(gSqlServerName, gSqlDatabaseName)
                     : QStringLiteral("file:") + gDbPath;
    const QByteArray key = (GetMachineName().toString() + QLatin1Char('\n') + database).toUtf8();
    // So are renames waiting to be followed: kept beside the settings, not
    // in the database, whose lock or absence is what keeps them waiting.
    if (m_renameFollower)
        m_renameFollower->KeepWaitingIn(
            AppPaths::settingsDir() +
            QStringLiteral("/renames-waiting-%1.json")
                .arg(QString::fromLatin1(
                    QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16))));
    if (QSpyActX->KeepsIdentitiesFor(key))
        return;
    // With the identities written with the links, read by the watcher as it
    // starts.
    QSpyActX->SetIdentityStore(AppPaths::home(), key, LinkListStore::KeptFileIdentities());
}

void F_MAIN::FollowLinkedFiles() {
    if (m_unloaded)
        return;
    // The window answers and paints first; renames meanwhile are followed
    // as they come.
    if (!m_followGateOpen) {
        m_followAsked = true;
        return;
    }
    // The database may have been switched since.
    keepFollowedIdentities();
    m_followTimer.start();
    // Read by the watcher's thread a slice at a time; a read under way
    // starts again, as links may have moved since it began. The renames
    // still waiting take links where the watcher should look for them too.
    QSpyActX->SetFollowedFiles(FollowedPathsRead::Reads(
        m_renameFollower ? m_renameFollower->NotFollowed() : std::vector<PathRename>()));
}

void F_MAIN::openFollowGate(int afterMs) {
    QTimer::singleShot(afterMs, this, [this] {
        if (m_followGateOpen)
            return;
        m_followGateOpen = true;
        if (m_followAsked)
            FollowLinkedFiles();
    });
}

bool F_MAIN::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        // The first paint happens as this expose is handled.
        qCDebug(lcMainWindow) << "start-up: first expose";
        windowHandle()->removeEventFilter(this);
        openFollowGate(kFollowAfterPaintMs);
        QTimer::singleShot(kFollowAfterPaintMs, this,
                           [this] { WarmUpFontFallbacks(LV_LINKS->font(), this); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void F_MAIN::QSpyActX_WatchLimitReached(const QString& warning) {
    if (m_watchLimitTold || m_unloaded)
        return;
    m_watchLimitTold = true;
    MsgBox(warning, vbExclamation);
}

void F_MAIN::QSpyActX_ShellUpdated(int32_t EventID, const QString& /*DisplayName*/,
                                   const QString& Path, const shellpath::ItemIdList& /*PIDL*/,
                                   const QString& /*DisplayName2*/, const QString& Path2,
                                   const shellpath::ItemIdList& /*PIDL2*/) {
    QApplication::processEvents();
    if (m_unloaded)
        return;
    if (EventID == QItemCreated) {
        // A linked file deleted and made again: its links name the new one,
        // whether or not the watcher knew the link yet.
        m_replaced.push_back(Path);
        handOverWithin(m_renameFlush, kCreatedGatherMs);
        try {
            ResponceToItemCreated(Path, false, 1);
        } catch (const AppError& e) {
            MsgBoxError(e, QStringLiteral("ResponceToItemCreated: "), vbOKOnly);
        }
        return;
    }
    if (EventID != QItemRenamed && EventID != QFolderRenamed)
        return;
    // Gathered while the events come, then handed over together; the rows
    // on show follow once the links are written.
    m_renames.push_back({Path, Path2, EventID == QFolderRenamed});
    handOverWithin(m_renameFlush, kRenameGatherMs);
    qCInfo(lcMainWindow).noquote() << "renamed:" << Path << "->" << Path2;
}

void F_MAIN::FollowGatheredRenames() {
    m_renameFlush.stop();
    if ((m_renames.empty() && m_replaced.empty()) || !m_renameFollower)
        return;
    m_renameFollower->Follow(std::exchange(m_renames, {}), std::exchange(m_replaced, {}));
}

void F_MAIN::renamesFollowed(const std::vector<RenameResult>& results, bool retried) {
    if (m_unloaded)
        return;
    QStringList failed;
    QStringList givenUp;
    std::vector<const RenameResult*> moved;
    for (const RenameResult& r : results) {
        const QString line =
            QStringLiteral("%1 -> %2: %3").arg(r.rename.from, r.rename.to, r.error);
        // Those that fit moved, also beside one that cannot.
        if ((r.error.isEmpty() || r.givenUp) && r.moved > 0)
            moved.push_back(&r);
        if (r.error.isEmpty() || (r.givenUp && r.toldBefore))
            continue;
        if (!r.givenUp) {
            if (!retried)
                failed << line;
        } else if (r.refused.empty()) {
            givenUp << line;
        } else {
            // Each link that stays is named, not the folder that moved.
            for (const RefusedMove& m : r.refused)
                givenUp << QStringLiteral("%1 -> %2: %3").arg(m.from, m.to, m.why);
        }
    }
    followInRows(LV_LINKS->ListItems(), moved);
    // A wait is told once, the log has each later try; the last word is
    // always told.
    QStringList told;
    if (!failed.isEmpty())
        told << QStringLiteral("The links of these renamed files were not moved to their new "
                               "names; they stay on the old ones for now and are tried again "
                               "later:\n") +
                    failed.join(QLatin1Char('\n'));
    if (!givenUp.isEmpty())
        told << QStringLiteral("The links of these renamed files cannot be moved to their new "
                               "names and stay on the old ones:\n") +
                    givenUp.join(QLatin1Char('\n'));
    if (!told.isEmpty())
        MsgBox(told.join(QStringLiteral("\n\n")), vbExclamation);
}
