/*
 * Keeps the window's geometry as Base64 text in the user's settings, and the last folder through
 * DatabaseSettings. The screen fitting is separate: Restore does not call it, so a caller that
 * wants both runs FitOnScreen once the window is visible.
 */
#include "MainWindowPlace.h"

#include "app/data/DatabaseSettings.h"
#include "app/foundation/RegistrySettings.h"

#include <QWidget>

#include <algorithm>

void MainWindowPlace::Save(const QWidget& window) {
    const QByteArray place = window.saveGeometry().toBase64();
    RegWriteValue(HKEY_CURRENT_USER, QString::fromLatin1(kKey), REG_SZ, QString::fromLatin1(kValue),
                  Variant(QString::fromLatin1(place)));
}

bool MainWindowPlace::Restore(QWidget& window) {
    const Variant raw =
        RegReadValue(HKEY_CURRENT_USER, QString::fromLatin1(kKey), QString::fromLatin1(kValue));
    if (!raw.isString())
        return false;
    QString text = raw.toString();
    // Null characters at the end of the stored text are cut off before decoding; trimmed() does
    // not count them as blanks.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    const QByteArray place = QByteArray::fromBase64(text.trimmed().toLatin1());
    return !place.isEmpty() && window.restoreGeometry(place);
}

namespace {

// The folder shown last belongs to the database it was shown in.
const DatabaseSettings::Setting kShownFolder{HKEY_CURRENT_USER, MainWindowPlace::kKey,
                                             MainWindowPlace::kFolderValue};

} // namespace

void MainWindowPlace::SaveFolder(int32_t folderId) {
    DatabaseSettings::SetFolder(kShownFolder, folderId);
}

int32_t MainWindowPlace::SavedFolder() {
    return DatabaseSettings::Folder(kShownFolder);
}

QRect MainWindowPlace::FitFrame(const QRect& frame, const QRect& available) {
    // Shrinking comes first: it keeps the upper limit of each clamp from falling below the lower
    // one, which std::clamp does not allow.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    // With available from 0 to 1919 and a width of 1000, the largest left is 1919 - 1000 + 1 =
    // 920, so a frame at 1500 moves to 920.
    fitted.moveLeft(
        std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(
        std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

bool MainWindowPlace::FitOnScreen(QWidget& window, const QRect& available) {
    if (!window.isVisible() || window.isMinimized() || window.isMaximized() ||
        window.isFullScreen() || available.isEmpty())
        return false;
    const QRect frame = window.frameGeometry();
    const QRect fitted = FitFrame(frame, available);
    if (fitted == frame)
        return false;
    // The client area keeps its distance to the frame's edges.
    const QRect client = window.geometry();
    // setGeometry takes the client area, not the frame. With the frame's top at 0 and the client's
    // at 30, the top margin is 30 and is taken off the fitted frame again.
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(),
                          frame.right() - client.right(), frame.bottom() - client.bottom());
    window.setGeometry(fitted.marginsRemoved(border));
    return true;
}
