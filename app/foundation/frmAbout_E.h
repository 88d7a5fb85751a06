#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

// "Version " and the program's major, minor and revision numbers; the
// start-up sets it, the about box shows it.
extern QString gVersionText;
void ResetVersionText();

// The about box: the product's name with its version, on a tab page.
class frmAbout_E : public QDialog {
    Q_OBJECT
public:
    static frmAbout_E* Load(QWidget* owner = nullptr);
    // Loads a new instance; Load keeps the form single.
    explicit frmAbout_E(QWidget* owner);

    QTabWidget* XTab;
    QLabel* lblMain;
    QLabel* Label1;
    QLabel* Image2;
    QPushButton* Butt_OK;
    // Picture buttons that are never made visible; each unloads the box.
    std::array<QToolButton*, 3> cmdClose{};

protected:
    void closeEvent(QCloseEvent* e) override;
};
