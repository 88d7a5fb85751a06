#pragma once

#include "ScanOption.h"

#include <QDialog>

#include <vector>

class QWidget;

namespace twain {

// The scanner's own dialog: its well-known settings (mode, depth,
// resolution, source, scan area) with Scan and Cancel. Each field carries
// the option's name as its object name.
class SourceDialog : public QDialog {
    Q_OBJECT
public:
    SourceDialog(const QString& device, std::vector<ScanOption> options, QWidget* owner);

    // The options with the values the fields hold now.
    std::vector<ScanOption> chosen() const;

private:
    std::vector<ScanOption> m_options;
    std::vector<QWidget*> m_fields;
};

} // namespace twain
