#pragma once

#include "controls/shellpath/ItemIdList.h"
#include "controls/shellpath/ShellNamespace.h"

#include <QIcon>
#include <QString>

#include <cstdint>

// One item of the namespace as the folder controls hand it out. Holders
// share one object (std::shared_ptr) and see it refilled in place.
class ShellItem {
public:
    // The display name of a virtual item, else the full path.
    QString Name() const { return IsVirtual() ? m_displayName : m_fullPath; }
    bool IsVirtual() const { return (uint32_t(m_attributes) & shellpath::SFGAO_FILESYSTEM) == 0; }
    bool IsFolder() const { return (uint32_t(m_attributes) & shellpath::SFGAO_FOLDER) != 0; }
    bool IsShared() const { return (uint32_t(m_attributes) & shellpath::SFGAO_SHARE) != 0; }
    bool HasSubFolder() const { return m_attributes < 0; }
    int ExeType() const { return m_exeType; }
    int32_t Attributes() const { return m_attributes; }
    // The item's own copy of its id, valid until the next fill.
    const shellpath::ItemIdList& PIDL() const { return m_pidl; }
    QIcon SmallIcon() const { return m_smallIcon; }
    QIcon LargeIcon() const { return m_largeIcon; }
    const QString& FullPath() const { return m_fullPath; }
    const QString& DisplayName() const { return m_displayName; }
    const QString& Description() const { return m_description; }

    // Written by the folder controls only.
    void SetItemPidl(const shellpath::ItemIdList& pidl) { m_pidl = pidl; }
    void SetItemDisplayName(const QString& name) { m_displayName = name; }
    void SetItemFullPath(const QString& path) { m_fullPath = path; }
    void SetItemAttributes(int32_t attributes) { m_attributes = attributes; }
    void SetItemDescription(const QString& description) { m_description = description; }
    void SetItemExeType(int exeType) { m_exeType = exeType; }
    void SetItemSmallIcon(const QIcon& icon) { m_smallIcon = icon; }
    void SetItemLargeIcon(const QIcon& icon) { m_largeIcon = icon; }

private:
    QString m_displayName;
    QString m_fullPath;
    QIcon m_largeIcon;
    QIcon m_smallIcon;
    shellpath::ItemIdList m_pidl;
    int m_exeType = 0;
    int32_t m_attributes = 0;
    QString m_description;
};

// Refills every field of item from the namespace's answers for pidl; what
// the namespace cannot tell stays empty.
void FillShellItem(ShellItem& item, const shellpath::ItemIdList& pidl);
