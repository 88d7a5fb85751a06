#include "C_Scan.h"

#include "EZTwain.h"

#include "platform/core/AppError.h"
#include "platform/twain/Eztwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/ui/MsgBox.h"

C_Scan::C_Scan(QObject* parent) : QObject(parent) {}

int32_t C_Scan::GraphicFormat() const {
    gScanFormat = TWAIN_GetSaveFormat();
    return gScanFormat;
}

void C_Scan::SetGraphicFormat(int32_t code) {
    TWAIN_SetSaveFormat(code);
    gScanFormat = code;
}

QString C_Scan::ScanToFileNoPreview(QWidget* owner) {
    try {
        const QString path = GetNextScanBufferFileName(GetScanFileExtension());
        TWAIN_SetHideUI(0);
        // A cancel or a failed source stores nothing and says nothing.
        if (TWAIN_AcquireToFilename(owner, path) != twain::kOk)
            return {};
        emit SingleScanComplete(path);
        return path;
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
        return {};
    }
}

QStringList C_Scan::ScanToFileNoPreviewMulty(QWidget* owner) {
    QStringList written;
    try {
        const QString extension = GetScanFileExtension();
        TWAIN_SetHideUI(0);
        TWAIN_SetMultiTransfer(1);
        if (TWAIN_EnableSource(owner) != 1) {
            MsgBox(QStringLiteral("unable to open twain scanner source"), vbExclamation,
                   QStringLiteral("Tallybook Scan"));
        } else {
            // The source ends the run by falling back to "open" (an empty
            // feeder, a cancel); a source that stays enabled while storing
            // nothing ends it too, after a few tries.
            int failedInARow = 0;
            while (TWAIN_State() > twain::kStateSourceOpen &&
                   failedInARow < kMaxFailedAcquisitions) {
                const QString path = GetNextScanBufferFileName(extension);
                if (TWAIN_AcquireToFilename(owner, path) == twain::kOk) {
                    failedInARow = 0;
                    written << path;
                    emit SingleScanComplete(path);
                } else {
                    ++failedInARow;
                }
            }
        }
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
    }
    TWAIN_SetMultiTransfer(0);
    TWAIN_CloseSource();
    return written;
}
