#pragma once

#include "app/foundation/clsIniFile.h"
#include "controls/viewerpane/ViewerPane.h"
#include "platform/core/AppPaths.h"

#include <QString>
#include <QStringList>
#include <QTest>

// The scan buffer as a test reads and sets it: its folder, the counter of
// its file names in the ini file, and the thumbnails a viewer shows of it.
namespace scanbuffer {

inline QString folder() {
    return AppPaths::home() + QStringLiteral("/scanbuffer");
}
inline QString file(const QString& name) {
    return folder() + QLatin1Char('/') + name;
}
inline QString counter() {
    return clsIniFile(DefaultIniPath())
        .GetIniString(QStringLiteral("DocumentScan"), QStringLiteral("ScanBufferFileIdentity"),
                      QStringLiteral("?"));
}
inline void setCounter(int value) {
    clsIniFile(DefaultIniPath())
        .WriteIniString(QStringLiteral("DocumentScan"), QStringLiteral("ScanBufferFileIdentity"),
                        QString::number(value));
}

// The names of the thumbnails, in the viewer's order.
inline QStringList thumbNames(const ViewerPane& viewer) {
    QStringList names;
    for (const ThumbPtr& c : viewer.Thumbs())
        names << c->Name;
    return names;
}
// Selects thumbnail `index` with a click on its middle; false when there is none.
inline bool clickThumb(ViewerPane& viewer, int index) {
    int i = 0;
    for (const ThumbPtr& c : viewer.Thumbs())
        if (i++ == index) {
            QTest::mouseClick(viewer.Container(), Qt::LeftButton, {},
                              QPoint(c->Left() + c->Size() / 2, c->Top() + c->Size() / 2));
            return true;
        }
    return false;
}

} // namespace scanbuffer
