#include "DirBrowse.h"

#include "CommonDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

DirBrowse::DirBrowse(QObject* parent) : QObject(parent) {}

bool DirBrowse::Browse() {
    QFileDialog dialog(m_owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!m_caption.isEmpty())
        dialog.setWindowTitle(m_caption);
    if (!m_prompt.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, m_prompt);
    if (!m_rootFolderPath.isEmpty() && QDir(m_rootFolderPath).exists())
        dialog.setDirectory(m_rootFolderPath);
    if (!m_initialFolder.isEmpty() && QDir(m_initialFolder).exists())
        dialog.setDirectory(m_initialFolder);

    dialog.adjustSize();
    QRect frame(QPoint(0, 0), dialog.size());
    switch (m_startUpPosition) {
    case Manual:
        dialog.move(m_left, m_top);
        break;
    case CenterOwner:
        if (m_owner) {
            frame.moveCenter(m_owner->window()->frameGeometry().center());
            dialog.move(frame.topLeft());
        }
        break;
    case CenterScreen:
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            frame.moveCenter(screen->availableGeometry().center());
            dialog.move(frame.topLeft());
        }
        break;
    default:
        break;
    }
    emit Initialized();

    if (RunFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    m_selected->fill(QDir::cleanPath(dialog.selectedFiles().constFirst()));
    return true;
}
