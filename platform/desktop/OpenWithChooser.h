#pragma once

#include "DesktopApps.h"

#include <QDialog>

class QListWidget;

namespace desktop {

// Lists the applications registered for a file and lets the user pick one.
class OpenWithChooser : public QDialog {
    Q_OBJECT
public:
    OpenWithChooser(const QString& path, const QList<DesktopApp>& apps, QWidget* parent = nullptr);
    // The row chosen, or -1.
    int chosenIndex() const;
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

} // namespace desktop
