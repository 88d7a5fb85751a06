#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

namespace twain {

// The list of scanners to choose the one the program scans from. The list
// (object name "devices") holds each device's description; its item data
// holds the device name.
class SelectSourceDialog : public QDialog {
    Q_OBJECT
public:
    struct Device {
        QString name;
        QString description;
    };
    SelectSourceDialog(const QList<Device>& devices, const QString& current, QWidget* owner);

    // The name of the device chosen; "" when none.
    QString chosen() const;

private:
    QListWidget* m_list;
};

} // namespace twain
