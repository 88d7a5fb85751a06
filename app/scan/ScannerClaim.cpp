#include "ScannerClaim.h"

#include "platform/ui/MsgBox.h"

#include <QObject>
#include <QPointer>

namespace {

// The window whose scan holds the scanner; a window that went counts as none.
QPointer<const QObject>& holder() {
    static QPointer<const QObject> window;
    return window;
}

} // namespace

ScannerClaim::ScannerClaim(const QObject* window) {
    QPointer<const QObject>& current = holder();
    if (!current) {
        current = window;
        m_held = m_taken = true;
    } else if (current == window) {
        m_held = true;
    } else {
        MsgBox(QString::fromLatin1(kBusyText), vbExclamation);
    }
}

ScannerClaim::~ScannerClaim() {
    if (m_taken)
        holder() = nullptr;
}
