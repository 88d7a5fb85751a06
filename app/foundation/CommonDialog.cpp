/*
 * Shows an open or save dialog built afresh from the object's fields and writes the user's choice
 * back into them. Both entry points lead to show(), which turns the filter text into Qt filters,
 * sets up the dialog and hands it to RunFileDialog. That call uses the one runner shared by the
 * whole program, or the dialog's own modal loop if none is installed.
 */
#include "CommonDialog.h"

#include "platform/core/AppError.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

FileDialogRunner& runnerSlot() {
    // Created on first use, so a runner can be installed even while other static objects are being
    // set up.
    static FileDialogRunner runner;
    return runner;
}

// "*.*" is every file to the user; to Qt it would be only names with a dot.
QString qtPatterns(const QString& pattern) {
    QStringList out;
    for (QString p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        out << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

FileDialogRunner setFileDialogRunner(FileDialogRunner runner) {
    FileDialogRunner previous = std::move(runnerSlot());
    runnerSlot() = std::move(runner);
    return previous;
}

int RunFileDialog(QFileDialog& dialog) {
    if (runnerSlot())
        return runnerSlot()(dialog);
    return dialog.exec();
}

QStringList CommonDialog::nameFilters() const {
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in twos and a last part without a partner is ignored. "Text|*.txt;*.md"
    // becomes "Text (*.txt *.md)". Skipped empty pairs are not counted by FilterIndex.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        // The pattern is added in brackets for Qt and hidden from the user,
        // who sees the description exactly as written.
        filters << parts[i] + QStringLiteral(" (") + qtPatterns(parts[i + 1]) + QLatin1Char(')');
    }
    return filters;
}

void CommonDialog::ShowOpen(QWidget* parent) {
    show(false, parent);
}

void CommonDialog::ShowSave(QWidget* parent) {
    show(true, parent);
}

void CommonDialog::show(bool save, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode((Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so a missing flag has to switch the question off.
    if (save && !(Flags & cdlOFNOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!DialogTitle.isEmpty())
        dialog.setWindowTitle(DialogTitle);
    const QStringList filters = nameFilters();
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = (FilterIndex >= 1 && FilterIndex <= filters.size()) ? FilterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!InitDir.isEmpty())
        dialog.setDirectory(InitDir);
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty()) {
        const QFileInfo last(FileName);
        // A folder in FileName counts only when InitDir is empty; otherwise just the name part is
        // used.
        if (InitDir.isEmpty() && last.isAbsolute())
            dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }

    // Accepting without a file is treated as Cancel. Nothing has been written back yet, so the
    // fields keep their values.
    if (RunFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (CancelError)
            throw AppError(cdlCancel, QStringLiteral("Cancel was selected."),
                           QStringLiteral("CommonDialog"));
        return;
    }
    FileName = dialog.selectedFiles().constFirst();
    // The dialog names the chosen filter by its description alone.
    const QString chosen = dialog.selectedNameFilter();
    // Both the full filter and the bare description are accepted. The added " (" keeps "Text" from
    // matching "Text files (*.txt)". If two filters share a description, the first one wins.
    for (int i = 0; i < filters.size(); ++i)
        if (chosen == filters[i] || filters[i].startsWith(chosen + QStringLiteral(" ("))) {
            FilterIndex = i + 1;
            break;
        }
}
