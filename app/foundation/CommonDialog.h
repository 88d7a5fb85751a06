#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// Flag bits of the common file dialog, with the runtime's numbers.
enum CommonDialogFlags : long {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNNoChangeDir = 0x8,
    cdlOFNAllowMultiselect = 0x200,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNExplorer = 0x80000,
    cdlOFNLongNames = 0x200000,
};

// The error number a cancelled dialog raises when CancelError is set.
constexpr long cdlCancel = 32755;

// Runs a prepared file dialog and returns QDialog::Accepted or Rejected. The
// program runs it modally; tests install a runner that answers for the user.
using FileDialogRunner = std::function<int(QFileDialog&)>;
// Installs a runner and returns the one it replaces (empty: the modal run).
FileDialogRunner setFileDialogRunner(FileDialogRunner runner);
// Runs the dialog through the installed runner.
int RunFileDialog(QFileDialog& dialog);

// The shared open/save file dialog. Its state outlives each showing: callers
// set what they need and read FileName and FilterIndex back.
class CommonDialog {
public:
    long Flags = 0;
    QString DialogTitle;
    // Pairs of "description|pattern" joined by "|"; "*.*" means every file.
    QString Filter;
    // 1-based; an index outside the filters selects the first.
    int FilterIndex = 0;
    QString FileName;
    QString InitDir;
    QString DefaultExt;
    bool CancelError = false;

    // Show the dialog; on Cancel raise error 32755 when CancelError is set,
    // otherwise return with FileName unchanged.
    void ShowOpen(QWidget* parent = nullptr);
    void ShowSave(QWidget* parent = nullptr);

    // The Qt name filters the Filter text stands for, in order.
    QStringList nameFilters() const;

private:
    void show(bool save, QWidget* parent);
};
