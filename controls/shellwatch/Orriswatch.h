#pragma once

#include "NotificationQueue.h"
#include "OrrisbellConstants.h"

#include "controls/msghook/MsgHook.h"
#include "controls/shellpath/ItemIdList.h"
#include "controls/shellpath/KnownFolders.h"
#include "platform/inotify/FollowedPaths.h"
#include "platform/inotify/IdentityStore.h"
#include "platform/inotify/Inotify.h"
#include "platform/inotify/MountTable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ShellWatchThread;

// Reports changes of the file system under one folder (a special folder or
// a path), with or without its sub-folders, to its host: files and folders
// created, deleted, renamed and updated. Changes are watched on a thread of
// their own and reach the host on the thread that made the control, in the
// order they happened, a few at a time so that a burst leaves the host's
// window responsive. Each change runs through the control's own window as
// message kShellNotifyMessage; its hook raises BeforeShellUpdated (which can
// cancel) and then ShellUpdated.
class Orriswatch : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kShellNotifyMessage = 1124; // WM_USER + 100

    explicit Orriswatch(QObject* parent = nullptr);
    ~Orriswatch() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    int32_t FolderToWatch() const { return m_folderToWatch; }
    void SetFolderToWatch(int32_t value);
    QString FolderPath() const { return m_folderPath; }
    void SetFolderPath(const QString& value);
    bool WatchSubFolders() const { return m_watchSubFolders; }
    void SetWatchSubFolders(bool value);
    bool ItemEvents() const { return m_itemEvents; }
    void SetItemEvents(bool value);
    bool FolderEvents() const { return m_folderEvents; }
    void SetFolderEvents(bool value);
    bool MediaEvents() const { return m_mediaEvents; }
    void SetMediaEvents(bool value);
    bool DriveEvents() const { return m_driveEvents; }
    void SetDriveEvents(bool value);
    bool NetworkEvents() const { return m_networkEvents; }
    void SetNetworkEvents(bool value);
    // One per thread, shared by every control on it; 0 until set or until
    // the first shortcut is read.
    static int32_t LocaleId();
    static void SetLocaleId(const int32_t& value);
    // The locale of the system's language: 1037 Hebrew, 1049 Russian, else 1033.
    static int32_t SystemDefaultLocaleId();

    void About();

    // The host's saved properties, missing ones at their defaults; in run
    // mode the control then hooks its window and starts watching.
    void ReadProperties(const QVariantMap& bag, bool userMode = true);
    QVariantMap WriteProperties() const;

    // The folders that stand for the desktop and the computer: the user's
    // home and the drives unless set.
    void SetDesktopRoots(const QStringList& roots);
    QStringList DesktopRoots() const;
    // How the control reaches the kernel; tests give a lower watch limit.
    void SetInotifyFactory(std::function<std::unique_ptr<fswatch::IInotify>()> factory);
    // Where the system's limit of watches is read (fs.inotify.max_user_watches
    // unless set). The control holds at most three quarters of it: the rest
    // is left to the user's other programs.
    void SetWatchLimitReader(std::function<long()> reader);
    static int WatchShare(long systemLimit);
    // The files whose renames the host wants to hear of even when changes
    // were missed (the documents it links to), read by the watching thread
    // a slice at a time: now, and anew for each new watch; replaces the
    // earlier ones.
    void SetFollowedFiles(fswatch::FollowedPathsReads reads);
    void SetFollowedFiles(const QStringList& paths);
    // Paths the last whole read of them named (0 without a watch).
    int FollowedFileCount() const;
    // Keeps the followed files' identities in folder across runs, for the
    // database key names (none unless set; a change starts watching again),
    // so that files renamed while the program was not running are followed.
    // The host may add the identities it keeps itself, read on the watching
    // thread as it starts.
    void SetIdentityStore(const QString& folder, const QByteArray& key,
                          std::function<void(fswatch::FileTable&)> knownIdentities = {});
    bool KeepsIdentitiesFor(const QByteArray& key) const { return key == m_identityKey; }

    // Where the drives are read from while the desktop is watched, and how
    // often (the system's mount table, every two seconds, unless set).
    void SetMountTableReader(std::function<std::vector<fswatch::MountEntry>()> reader, int pollMs);

    // The registration: 0 when none.
    int32_t NotificationHandle() const { return m_handle; }
    // The watched item; the null list without registration or folder.
    const shellpath::ItemIdList& WatchedItem() const { return m_watchedItem; }
    // The folders being watched at their tops.
    QStringList WatchedRoots() const { return m_roots; }
    // Every root has been gone through once and no check after missed
    // changes is under way (true without a registration).
    bool IsWatchReady() const;
    int WatchedFolderCount() const;
    // Changes seen and not yet raised.
    size_t PendingCount() const { return m_queue.Size(); }

    std::unique_ptr<MsgHook> SubClasser;

signals:
    void ShellUpdated(int32_t EventID, const QString& DisplayName, const QString& Path,
                      const shellpath::ItemIdList& PIDL, const QString& DisplayName2,
                      const QString& Path2, const shellpath::ItemIdList& PIDL2);
    // Connect directly: a handler may set Cancel.
    void BeforeShellUpdated(int32_t EventID, const QString& DisplayName, const QString& Path,
                            const shellpath::ItemIdList& PIDL, const QString& DisplayName2,
                            const QString& Path2, const shellpath::ItemIdList& PIDL2, bool& Cancel);
    void PropertyChanged(const QString& name);
    // The watch limit was reached: the text says which limit and how to
    // raise it. Once per registration; the watches made stay.
    void WatchLimitReached(const QString& warning);
    // Changes were missed (the kernel's queue ran over) and every watched
    // folder has been checked again, which took that long; what changed
    // meanwhile has been reported.
    void WatchCaughtUp(qint64 milliseconds);
    // Another file took the path of a followed file (a save that writes a
    // new file and renames it over the old one, a file deleted and made
    // again, one replaced while the program was off): links to the path name
    // it now. In order with ShellUpdated; needs no event property.
    void FollowedFileReplaced(const QString& path);

private:
    void RegisterShellNotify();
    void UnregisterShellNotify();
    static QString GetShortcutTarget(const QString& path);
    uint32_t eventMask() const;
    void setFlag(bool& member, bool value, const char* name);
    void drain();
    void deliver(const ShellNotification& n);
    void SubClasser_BeforeMessage(uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam,
                                  intptr_t& retValue, bool& Cancel);
    void SubClasser_AfterMessage(uint32_t uMsg, intptr_t wParam, intptr_t lParam,
                                 intptr_t& retValue);
    // Turns one notification into its events (BeforeShellUpdated when
    // cancel is given, else ShellUpdated).
    void translate(const shellpath::ItemIdList* items, int32_t event, bool* cancel);
    void limitReached(const QString& folder, bool ownShare);

    int32_t m_handle = 0;
    shellpath::ItemIdList m_watchedItem;
    bool m_watchSubFolders = true;
    int32_t m_folderToWatch = shellpath::QDesktop;
    QString m_folderPath;
    bool m_folderEvents = true;
    bool m_itemEvents = true;
    bool m_networkEvents = true;
    bool m_driveEvents = true;
    bool m_mediaEvents = true;
    bool m_enabled = true;
    bool m_userMode = false;
    bool m_draining = false;
    std::optional<QStringList> m_desktopRoots;
    QStringList m_roots;
    std::function<std::unique_ptr<fswatch::IInotify>()> m_factory;
    std::function<std::vector<fswatch::MountEntry>()> m_mountReader;
    std::function<long()> m_limitReader;
    fswatch::FollowedPathsReads m_followedReads;
    QString m_identityFolder;
    QByteArray m_identityKey;
    std::function<void(fswatch::FileTable&)> m_knownIdentities;
    int m_mountPollMs = 2000;
    NotificationQueue m_queue;
    std::unique_ptr<ShellWatchThread> m_thread;
};
