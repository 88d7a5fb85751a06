/*
 * Turns file system changes into events for the host. RegisterShellNotify starts a
 * ShellWatchThread with the current properties; the thread fills m_queue and has drain posted to
 * this object's thread. drain passes notifications to deliver, which sends them as messages to
 * this object's own handle, where the MsgHook slots hand them to translate to be raised as
 * BeforeShellUpdated and ShellUpdated. m_handle is 0 while nothing is registered, and a changed
 * value tells drain that a handler stopped or restarted the watch. Registration needs both
 * m_enabled and m_userMode, which ReadProperties sets.
 */
#include "Orriswatch.h"

#include "DesktopRoots.h"
#include "MShellLink.h"
#include "ShellWatchThread.h"
#include "frmAbout.h"

#include "controls/msghook/Windows.h"
#include "controls/shellpath/ShellNamespace.h"
#include "controls/shellpath/ShellPath.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <utility>

Q_LOGGING_CATEGORY(lcShellWatch, "tallybook.shellwatch", QtWarningMsg)

namespace {

const QString kEnabled = QStringLiteral("Enabled");
const QString kFolderToWatch = QStringLiteral("FolderToWatch");
const QString kFolderPath = QStringLiteral("FolderPath");
const QString kWatchSubFolders = QStringLiteral("WatchSubFolders");
const QString kFolderEvents = QStringLiteral("FolderEvents");
const QString kItemEvents = QStringLiteral("ItemEvents");
const QString kDriveEvents = QStringLiteral("DriveEvents");
const QString kMediaEvents = QStringLiteral("MediaEvents");
const QString kNetworkEvents = QStringLiteral("NetworkEvents");

// The shell's event bits each property stands for.
constexpr uint32_t kFolderBits = 0x21018;
// The sum of the item events in OrrisbellConstants: 1, 2 and 4 for renamed, created and deleted,
// 0x800 for attributes, 0x2000 for updated, 0x8000 for the system image and 0x8000000 for
// associations. A new kind of event has to be added to one of these masks to be asked for.
constexpr uint32_t kItemBits = 0x800A807;
constexpr uint32_t kDriveBits = 0x50180;
constexpr uint32_t kMediaBits = 0x60;
constexpr uint32_t kNetworkBits = 0x600;

// How much one turn of the host's event loop delivers before it lets the
// window's own events run.
constexpr size_t kBatch = 64;
// Milliseconds, compared after a whole batch: a turn delivers at least one batch, even when slow
// handlers take longer than this.
constexpr qint64 kSliceMs = 8;

// 0 means not chosen yet; GetShortcutTarget then fills in the system's value. Each thread has its
// own.
thread_local int32_t t_localeId = 0;

// An empty path gives a default item, so a notification with a single path can still fill both
// places of the pair that deliver sends.
shellpath::ItemIdList itemOf(const QString& path) {
    return path.isEmpty() ? shellpath::ItemIdList()
                          : shellpath::ItemIdList(shellpath::ShellRoot::Computer, path);
}

QString displayNameOf(const shellpath::ItemIdList& item) {
    return item.isNull() ? QString() : shellpath::DisplayNameOf(item);
}

} // namespace

Orriswatch::Orriswatch(QObject* parent)
    : QObject(parent), m_factory(fswatch::MakeInotify),
      m_mountReader([] { return fswatch::ReadMountTable(); }),
      m_limitReader(fswatch::MaxUserWatches) {}

Orriswatch::~Orriswatch() {
    // The watch ends before the hook is taken down, so no thread is left filling the queue while
    // the object goes away.
    UnregisterShellNotify();
    if (SubClasser) {
        try {
            SubClasser->StopSubclass();
        } catch (const AppError&) {
            noteSwallowed(lcShellWatch);
            // Another handler sits on top; the hook's slot passes on.
        }
    }
    SubClasser.reset();
}

// ---- Properties --------------------------------------------------------------------

void Orriswatch::setFlag(bool& member, bool value, const char* name) {
    if (member == value)
        return;
    member = value;
    // The thread gets its settings when it is built, so a new value needs a restart. While
    // disabled or outside user mode this call does nothing and the value waits for the next
    // registration.
    RegisterShellNotify();
    emit PropertyChanged(QString::fromLatin1(name));
}

void Orriswatch::SetEnabled(bool value) {
    if (m_enabled == value)
        return;
    // Has to be set before the call below, since RegisterShellNotify returns at once while this is
    // false.
    m_enabled = value;
    if (value)
        RegisterShellNotify();
    else
        UnregisterShellNotify();
    emit PropertyChanged(kEnabled);
}

void Orriswatch::SetFolderToWatch(int32_t value) {
    if (m_folderToWatch == value)
        return;
    m_folderToWatch = value;
    RegisterShellNotify();
    emit PropertyChanged(kFolderToWatch);
}

void Orriswatch::SetFolderPath(const QString& value) {
    // Trimmed before the comparison, so a path that differs from the current one in outer spaces
    // neither restarts the watch nor raises PropertyChanged.
    const QString path = value.trimmed();
    if (path == m_folderPath)
        return;
    m_folderPath = path;
    // The path matters for a user defined folder alone; with any other choice it is stored without
    // disturbing the running watch.
    if (m_folderToWatch == shellpath::QUserDefinedPath)
        RegisterShellNotify();
    emit PropertyChanged(kFolderPath);
}

void Orriswatch::SetWatchSubFolders(bool value) {
    setFlag(m_watchSubFolders, value, "WatchSubFolders");
}
void Orriswatch::SetItemEvents(bool value) {
    setFlag(m_itemEvents, value, "ItemEvents");
}
void Orriswatch::SetFolderEvents(bool value) {
    setFlag(m_folderEvents, value, "FolderEvents");
}
void Orriswatch::SetMediaEvents(bool value) {
    setFlag(m_mediaEvents, value, "MediaEvents");
}
void Orriswatch::SetDriveEvents(bool value) {
    setFlag(m_driveEvents, value, "DriveEvents");
}
void Orriswatch::SetNetworkEvents(bool value) {
    setFlag(m_networkEvents, value, "NetworkEvents");
}

int32_t Orriswatch::LocaleId() {
    return t_localeId;
}

void Orriswatch::SetLocaleId(const int32_t& value) {
    t_localeId = value;
}

int32_t Orriswatch::SystemDefaultLocaleId() {
    // No case gives 0, the mark for "not chosen", so a thread asks the system once unless
    // SetLocaleId puts 0 back.
    switch (QLocale::system().language()) {
    case QLocale::Hebrew:
        return 1037;
    case QLocale::Russian:
        return 1049;
    default:
        return 1033;
    }
}

void Orriswatch::About() {
    shellwatch::frmAbout box;
    box.exec();
}

void Orriswatch::ReadProperties(const QVariantMap& bag, bool userMode) {
    // The defaults here must match what WriteProperties leaves out: a value missing from the bag
    // is read back as the default, so changing one side alone would alter saved settings.
    m_enabled = bag.value(kEnabled, true).toBool();
    m_folderToWatch = bag.value(kFolderToWatch, int(shellpath::QDesktop)).toInt();
    m_folderPath = bag.value(kFolderPath, QString()).toString();
    m_watchSubFolders = bag.value(kWatchSubFolders, true).toBool();
    m_folderEvents = bag.value(kFolderEvents, true).toBool();
    m_itemEvents = bag.value(kItemEvents, true).toBool();
    m_driveEvents = bag.value(kDriveEvents, true).toBool();
    m_mediaEvents = bag.value(kMediaEvents, true).toBool();
    m_networkEvents = bag.value(kNetworkEvents, true).toBool();
    // Outside user mode the properties are loaded, but no hook is installed and no watch is
    // started.
    if (!userMode)
        return;
    m_userMode = true;
    // A second read of the properties keeps the hook already installed and just restarts the watch
    // with the new values.
    if (!SubClasser) {
        auto hook = std::make_unique<MsgHook>();
        // The slots must run inside the emit: they take references to the hook's arguments and
        // follow a pointer to items that live on the stack of deliver.
        connect(hook.get(), &MsgHook::BeforeMessage, this, &Orriswatch::SubClasser_BeforeMessage,
                Qt::DirectConnection);
        connect(hook.get(), &MsgHook::AfterMessage, this, &Orriswatch::SubClasser_AfterMessage,
                Qt::DirectConnection);
        // The member is set after the start, so if the start throws, SubClasser stays null and
        // deliver sends no messages.
        hook->StartSubclass(this);
        SubClasser = std::move(hook);
    }
    RegisterShellNotify();
}

QVariantMap Orriswatch::WriteProperties() const {
    QVariantMap bag;
    // Only a false flag is written, true being the default. With every property at its default the
    // bag comes out empty.
    const auto flag = [&bag](const QString& name, bool value) {
        if (!value)
            bag.insert(name, false);
    };
    flag(kEnabled, m_enabled);
    if (m_folderToWatch != shellpath::QDesktop)
        bag.insert(kFolderToWatch, m_folderToWatch);
    if (!m_folderPath.isEmpty())
        bag.insert(kFolderPath, m_folderPath);
    flag(kWatchSubFolders, m_watchSubFolders);
    flag(kFolderEvents, m_folderEvents);
    flag(kItemEvents, m_itemEvents);
    flag(kDriveEvents, m_driveEvents);
    flag(kMediaEvents, m_mediaEvents);
    flag(kNetworkEvents, m_networkEvents);
    return bag;
}

void Orriswatch::SetDesktopRoots(const QStringList& roots) {
    // Read at the next registration; a watch under way keeps the roots it was started with.
    m_desktopRoots = shellwatch::DistinctRoots(roots);
}

QStringList Orriswatch::DesktopRoots() const {
    return m_desktopRoots ? *m_desktopRoots : shellwatch::DefaultDesktopRoots();
}

void Orriswatch::SetInotifyFactory(std::function<std::unique_ptr<fswatch::IInotify>()> factory) {
    // Called once for each registration, and the instance it makes is handed over to the new
    // thread.
    m_factory = std::move(factory);
}

void Orriswatch::SetWatchLimitReader(std::function<long()> reader) {
    m_limitReader = std::move(reader);
}

int Orriswatch::WatchShare(long systemLimit) {
    if (systemLimit <= 0)
        return 0;
    // A quarter is left to other programs: of 8192 watches 6144 are taken. The division rounds
    // down, so a limit of 3 is taken whole. The cap keeps the cast within int.
    return static_cast<int>(std::min<long>(systemLimit - systemLimit / 4, INT32_MAX));
}

void Orriswatch::SetIdentityStore(const QString& folder, const QByteArray& key,
                                  std::function<void(fswatch::FileTable&)> knownIdentities) {
    if (folder == m_identityFolder && key == m_identityKey)
        return;
    m_knownIdentities = std::move(knownIdentities);
    // Another database: its own identities and, once read, its own links'
    // files, from the start of a new watch.
    if (!m_identityKey.isEmpty())
        m_followedReads = {};
    // Replaced after the test above, which needs the former key. While that is still empty the
    // followed files are kept, so the host may call SetFollowedFiles before it names its first
    // store.
    m_identityFolder = folder;
    m_identityKey = key;
    // The store is part of the thread's settings, so a running watch is started again to use the
    // new one.
    if (m_handle != 0)
        RegisterShellNotify();
}

void Orriswatch::SetFollowedFiles(fswatch::FollowedPathsReads reads) {
    // What is kept is a function that makes a fresh source, since a source is used up by reading
    // and each registration needs one from the beginning. A running thread gets its new source
    // right away; an empty function leaves the thread's present list alone.
    m_followedReads = std::move(reads);
    if (m_thread && m_followedReads)
        m_thread->SetFollowedFiles(m_followedReads());
}

void Orriswatch::SetFollowedFiles(const QStringList& paths) {
    SetFollowedFiles([paths]() -> fswatch::FollowedPathsSource {
        // The position lives in the closure, so each call goes on where the last one ended. With
        // empty slices passed in, 2500 paths come as 1000, 1000 and 500, the third call returning
        // Done; an empty list is Done at the first call.
        return [paths, next = qsizetype(0)](std::vector<QString>& slice) mutable {
            constexpr qsizetype kSlice = 1000;
            for (; next < paths.size() && qsizetype(slice.size()) < kSlice; ++next)
                slice.push_back(paths[next]);
            return next < paths.size() ? fswatch::SliceRead::More : fswatch::SliceRead::Done;
        };
    });
}

int Orriswatch::FollowedFileCount() const {
    return m_thread ? m_thread->FollowedCount() : 0;
}

void Orriswatch::SetMountTableReader(std::function<std::vector<fswatch::MountEntry>()> reader,
                                     int pollMs) {
    m_mountReader = std::move(reader);
    m_mountPollMs = pollMs;
}

bool Orriswatch::IsWatchReady() const {
    // Without a thread there is nothing to wait for, so a disabled or failed watch counts as
    // ready.
    return !m_thread || m_thread->IsReady();
}

int Orriswatch::WatchedFolderCount() const {
    return m_thread ? m_thread->WatchCount() : 0;
}

// ---- Registration ------------------------------------------------------------------

uint32_t Orriswatch::eventMask() const {
    // The groups share no bits, so they can be joined freely: folder and media events alone give
    // 0x21018 | 0x60 = 0x21078. With every group off the mask is 0 and the watch is still started.
    uint32_t mask = 0;
    if (m_folderEvents)
        mask |= kFolderBits;
    if (m_itemEvents)
        mask |= kItemBits;
    if (m_driveEvents)
        mask |= kDriveBits;
    if (m_mediaEvents)
        mask |= kMediaBits;
    if (m_networkEvents)
        mask |= kNetworkBits;
    return mask;
}

void Orriswatch::RegisterShellNotify() {
    if (!m_enabled || !m_userMode)
        return;
    // Old and new watch use the same m_queue, so the old thread has to be gone and the queue
    // emptied before another one starts.
    UnregisterShellNotify();
    const shellpath::ItemIdList item =
        m_folderToWatch == shellpath::QUserDefinedPath
            ? shellpath::ShellPidlFromPath(m_folderPath)
            : shellpath::SpecialFolderLocation(shellpath::NormalizeSpecialFolder(m_folderToWatch));
    // The desktop and the computer are the home and the drives; other
    // virtual places hold no folders of this file system.
    QStringList roots;
    const bool desktop = item.root() == shellpath::ShellRoot::Desktop ||
                         (item.root() == shellpath::ShellRoot::Computer && item.isVirtual());
    if (desktop)
        roots = DesktopRoots();
    else if (!item.isNull() && !item.isVirtual())
        roots = {item.path()};
    // Roots may be empty here, which does not prevent the registration. When inotify cannot be
    // opened, m_handle stays 0 and the object is left unregistered, with its properties unchanged.
    auto api = m_factory ? m_factory() : nullptr;
    if (!api || !api->Open())
        return;
    // Shared by all objects and counted up, so a restart gets a handle other than the one before
    // it. drain relies on that difference.
    static int32_t s_lastHandle = 0;
    m_handle = ++s_lastHandle;
    m_watchedItem = item;
    m_roots = roots;
    ShellWatchThread::Settings settings;
    settings.roots = roots;
    settings.recursive = m_watchSubFolders;
    settings.eventMask = eventMask();
    settings.followDrives = desktop;
    settings.readMounts = m_mountReader;
    settings.mountPollMs = m_mountPollMs;
    settings.maxWatches = WatchShare(m_limitReader ? m_limitReader() : 0);
    if (m_followedReads)
        settings.followedFiles = m_followedReads();
    settings.identityFolder = m_identityFolder;
    settings.identityKey = m_identityKey;
    // Read once: a later watch of the same database has them in its store.
    settings.knownIdentities = std::exchange(m_knownIdentities, {});
    QPointer<Orriswatch> self(this);
    ShellWatchThread::Callbacks callbacks;
    // The callbacks post their work instead of doing it, so that delivery and signals happen on
    // this object's thread. A call still waiting when the object is destroyed is dropped by Qt.
    callbacks.queued = [self] {
        QMetaObject::invokeMethod(
            self, [self] { self->drain(); }, Qt::QueuedConnection);
    };
    callbacks.limit = [self](const QString& folder, bool ownShare) {
        QMetaObject::invokeMethod(
            self, [self, folder, ownShare] { self->limitReached(folder, ownShare); },
            Qt::QueuedConnection);
    };
    callbacks.caughtUp = [self](qint64 ms) {
        QMetaObject::invokeMethod(
            self, [self, ms] { emit self->WatchCaughtUp(ms); }, Qt::QueuedConnection);
    };
    m_thread = std::make_unique<ShellWatchThread>(std::move(api), std::move(settings), m_queue,
                                                  std::move(callbacks));
    m_thread->start();
}

void Orriswatch::UnregisterShellNotify() {
    if (m_handle == 0)
        return;
    if (m_thread)
        m_thread->Stop();
    m_thread.reset();
    // Emptied after the thread is gone: a last push could otherwise leave notifications of the old
    // watch for the next one.
    m_queue.Clear();
    m_handle = 0;
    m_watchedItem = shellpath::ItemIdList();
    m_roots.clear();
}

void Orriswatch::limitReached(const QString& folder, bool ownShare) {
    // With a limit of 8192 the text speaks of a share of 6144 or of the whole limit, depending on
    // ownShare, and suggests 8192 * 4 = 32768. Without a readable limit it shows the setting's
    // name alone and suggests 524288.
    const long limit = m_limitReader ? m_limitReader() : 0;
    const QString setting = QString::fromLatin1(fswatch::kMaxUserWatchesSetting);
    const QString limitText = limit > 0 ? QStringLiteral("%1 (%2)").arg(limit).arg(setting)
                                        : QStringLiteral("(%1)").arg(setting);
    const QString which =
        ownShare ? QStringLiteral("has used the %1 folder watches it takes of the system's "
                                  "limit of %2, a quarter being left to your other programs")
                       .arg(WatchShare(limit))
                       .arg(limitText)
                 : QStringLiteral("found no folder watch left within the system's limit of "
                                  "%1: your other programs hold the rest")
                       .arg(limitText);
    const QString warning =
        QStringLiteral("Tallybook %1. Documents in %2 and in the folders not watched after it "
                       "are not followed when they are renamed; the %3 folders watched so far "
                       "still are.\n\nTo follow every folder, raise the limit as root, for "
                       "example:\n  sysctl %4=%5\nand keep it in a file under /etc/sysctl.d/, "
                       "then start Tallybook again.")
            .arg(which, folder)
            .arg(WatchedFolderCount())
            .arg(setting)
            .arg(limit > 0 ? limit * 4 : 524288);
    // noquote keeps the line breaks of the text; a quoted string would be logged with \n written
    // out.
    qCWarning(lcShellWatch).noquote() << warning;
    emit WatchLimitReached(warning);
}

// ---- Delivery ----------------------------------------------------------------------

void Orriswatch::drain() {
    // A handler that lets pending events run must not start a second
    // delivery: the outer one goes on, in order.
    if (m_draining)
        return;
    m_draining = true;
    QElapsedTimer slice;
    slice.start();
    std::vector<ShellNotification> batch;
    bool more = false;
    // Tested before each batch because a handler may end the watch, which sets the handle to 0.
    while (m_handle != 0) {
        batch.clear();
        if (m_queue.Take(batch, kBatch) == 0)
            break;
        // A handler that changes a property can restart the watch in the middle of a batch. The
        // rest of the batch belongs to the former watch and is dropped, and the outer loop goes on
        // with the new one's queue.
        const int32_t handle = m_handle;
        for (const auto& n : batch) {
            if (m_handle != handle)
                break;
            deliver(n);
        }
        if (slice.elapsed() >= kSliceMs) {
            // Push reports the step from empty to filled, so items left over here would bring no
            // further call: drain has to post itself again for them.
            more = m_queue.Size() > 0;
            break;
        }
    }
    m_draining = false;
    if (more)
        QMetaObject::invokeMethod(this, &Orriswatch::drain, Qt::QueuedConnection);
}

void Orriswatch::deliver(const ShellNotification& n) {
    // This kind goes straight to its signal: it needs no hook, passes no message slot and cannot
    // be cancelled.
    if (n.event == kFollowedFileReplaced) {
        emit FollowedFileReplaced(n.path1);
        return;
    }
    if (!SubClasser)
        return;
    // The message carries the address of this local array. It is valid until deliver returns, so
    // whoever handles the message must copy an item to keep it.
    const shellpath::ItemIdList items[2] = {itemOf(n.path1), itemOf(n.path2)};
    msghook::SendMessage(msghook::HandleOf(this), kShellNotifyMessage,
                         reinterpret_cast<intptr_t>(items), n.event);
}

void Orriswatch::SubClasser_BeforeMessage(uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam,
                                          intptr_t&, bool& Cancel) {
    // Passing the address of Cancel selects BeforeShellUpdated in translate and lets its handlers
    // write their answer directly into the hook's argument.
    if (uMsg == kShellNotifyMessage)
        translate(reinterpret_cast<const shellpath::ItemIdList*>(wParam), int32_t(lParam), &Cancel);
}

void Orriswatch::SubClasser_AfterMessage(uint32_t uMsg, intptr_t wParam, intptr_t lParam,
                                         intptr_t&) {
    // The null pointer selects ShellUpdated, which has no cancel argument.
    if (uMsg == kShellNotifyMessage)
        translate(reinterpret_cast<const shellpath::ItemIdList*>(wParam), int32_t(lParam), nullptr);
}

void Orriswatch::translate(const shellpath::ItemIdList* items, int32_t event, bool* cancel) {
    const shellpath::ItemIdList none;
    const auto raise = [&](int32_t id, const shellpath::ItemIdList& one, const QString& path1,
                           const shellpath::ItemIdList& two, const QString& path2) {
        if (cancel)
            emit BeforeShellUpdated(id, displayNameOf(one), path1, one, displayNameOf(two), path2,
                                    two, *cancel);
        else
            emit ShellUpdated(id, displayNameOf(one), path1, one, displayNameOf(two), path2, two);
    };
    // A message sent with a null pointer is treated as one with two empty items.
    const shellpath::ItemIdList& item1 = items ? items[0] : none;
    const shellpath::ItemIdList& item2 = items ? items[1] : none;
    // A failure ends this notification's events quietly; the ones raised stay.
    try {
        switch (event) {
        case QSysImageChanged:
        case QAssociationChanged:
            // These two events concern no particular file, so whatever items came along are left
            // out.
            raise(event, none, QString(), none, QString());
            break;
        case QItemCreated: {
            const QString path = shellpath::ShellPathFromPidl(item1);
            const QFileInfo info(path);
            // A folder whose name ends in .desktop is reported as itself. The ending is compared
            // without regard to case. The shortcut is read in both passes, once for each of the
            // two signals.
            if (!info.isDir() && path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
                // A new shortcut stands for the document it points to.
                const QString target = GetShortcutTarget(path);
                const shellpath::ItemIdList targetItem = shellpath::ShellPidlFromPath(target);
                raise(QItemCreated, targetItem, target, none, QString());
            } else {
                raise(QItemCreated, item1, path, none, QString());
            }
            break;
        }
        case kAttributesChanged:
        case qItemUpdated:
            raise(qItemUpdated, item1, shellpath::ShellPathFromPidl(item1), none, QString());
            break;
        default:
            // Takes the remaining kinds, with one path or two; where path2 was empty, item2 is the
            // default item made by itemOf.
            raise(event, item1, shellpath::ShellPathFromPidl(item1), item2,
                  shellpath::ShellPathFromPidl(item2));
            break;
        }
    } catch (...) {
        noteSwallowed(lcShellWatch);
    }
}

QString Orriswatch::GetShortcutTarget(const QString& path) {
    if (path.isEmpty())
        return QString();
    if (t_localeId == 0)
        t_localeId = SystemDefaultLocaleId();
    MShellLink::ShortcutFields fields;
    // The result can be ignored: on failure the fields stay as constructed, and the empty target
    // path stands for "no document".
    MShellLink::ReadShortcutFile(path, fields);
    return shellpath::TrimAtNullChar(fields.targetPath);
}
