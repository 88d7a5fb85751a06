// The shell watcher's reports: renamed files and folders take their links
// along and are written to the rename log.

#include "F_MAIN.h"
#include "MainWindowLog.h"

#include "app/docmodel/cLinkList.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/core/AppError.h"

#include <QApplication>

void F_MAIN::QSpyActX_ShellUpdated(int32_t EventID, const QString& /*DisplayName*/,
                                   const QString& Path, const shellpath::ItemIdList& /*PIDL*/,
                                   const QString& /*DisplayName2*/, const QString& Path2,
                                   const shellpath::ItemIdList& /*PIDL2*/) {
    QApplication::processEvents();
    if (m_unloaded || (EventID != QItemRenamed && EventID != QFolderRenamed))
        return;
    // New files reach the intake, which this version does not have yet.
    try {
        if (EventID == QItemRenamed) {
            O_LinkList().UpdateOnChangeItem(Variant(Path), Variant(Path2));
        } else {
            Variant from(Path);
            Variant to(Path2);
            O_LinkList().UpdateOnChangePath(from, to);
        }
        QString before = Path;
        QString after = Path2;
        O_LinkList().WriteRenamingEvent(before, after);
        qCInfo(lcMainWindow).noquote() << "renamed:" << Path << "->" << Path2;
    } catch (const AppError& e) {
        // The watcher's dispatch would swallow it; the user's links were not
        // followed, so it is said where it can be read.
        qCWarning(lcMainWindow).noquote() << "the links under" << Path << "did not follow its "
                                          << "rename to" << Path2 << ":" << e.Description();
    }
}
