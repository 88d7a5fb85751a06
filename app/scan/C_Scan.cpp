#include "C_Scan.h"

#include "EZTwain.h"
#include "ScanFormats.h"

#include "ScanLog.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/twain/Eztwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/twain/TwainLibrary.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// While this scanner acquires, the library writes in its format; afterwards
// the library is back at the current format the other windows use.
class SaveFormatScope {
public:
    explicit SaveFormatScope(std::optional<int32_t> format)
        : m_set(format && *format != gScanFormat) {
        if (m_set)
            TWAIN_SetSaveFormat(*format);
    }
    ~SaveFormatScope() {
        if (!m_set)
            return;
        try {
            TWAIN_SetSaveFormat(gScanFormat);
        } catch (const AppError&) {
            noteSwallowed(lcScan);
            // The library that took the first call takes this one.
        }
    }
    SaveFormatScope(const SaveFormatScope&) = delete;
    SaveFormatScope& operator=(const SaveFormatScope&) = delete;

private:
    bool m_set;
};

} // namespace

C_Scan::C_Scan(QObject* parent) : QObject(parent) {}

int32_t C_Scan::GraphicFormat() const {
    gScanFormat = TWAIN_GetSaveFormat();
    return gScanFormat;
}

void C_Scan::SetGraphicFormat(int32_t code) {
    TWAIN_SetSaveFormat(code);
    gScanFormat = code;
    m_format = code;
}

QString C_Scan::FileExtension() const {
    if (!m_format)
        return GetScanFileExtension();
    const ScanFormat* f = FindScanFormatByCode(*m_format);
    return f ? f->extension : FallbackScanFormat().extension;
}

QString C_Scan::ScanToFileNoPreview(QWidget* owner) {
    try {
        const QString path = GetNextScanBufferFileName(FileExtension());
        TWAIN_SetHideUI(0);
        const QString stored = acquireInto(owner, path);
        if (!stored.isEmpty())
            emit SingleScanComplete(stored);
        return stored;
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
        return {};
    }
}

QStringList C_Scan::ScanToFileNoPreviewMulty(QWidget* owner) {
    QStringList written;
    try {
        const QString ext = FileExtension();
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
                const QString path = acquireInto(owner, GetNextScanBufferFileName(ext));
                if (!path.isEmpty()) {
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

QString C_Scan::acquireInto(QWidget* owner, const QString& path) {
    const SaveFormatScope format(m_format);
    const int result = TWAIN_AcquireToFilename(owner, path);
    if (result == twain::kOk)
        return path;
    // Refused while another scan runs or the scanners are still listed.
    if (result == twain::kBusy) {
        MsgBox(twain::library().LastErrorText(), vbExclamation);
        return {};
    }
    // A cancel or a failed source stores nothing and says nothing.
    if (result != twain::kWriteFailed)
        return {};
    return keepUnwrittenPage(path);
}

QString C_Scan::keepUnwrittenPage(const QString& bufferPath) {
    const QString why = twain::library().LastErrorText();
    PageHandle page = TWAIN_TakeUnwrittenPage();
    const QString name = QFileInfo(bufferPath).fileName();
    QString kept;
    if (page) {
        // A fresh folder of the user's own: no other user can have put
        // anything at its name.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tallybook-scan-XXXXXX"));
        folder.setAutoRemove(false);
        if (folder.isValid()) {
            kept = folder.filePath(name);
            if (DIB_WriteToFilename(page.get(), kept) != twain::kOk) {
                QDir(folder.path()).removeRecursively();
                kept.clear();
            }
        }
        TWAIN_FreeNative(page);
    }
    const QString problem = QStringLiteral("The scanned page could not be written to the scan "
                                           "buffer as %1:\r\n%2")
                                .arg(QDir::toNativeSeparators(bufferPath), why);
    if (kept.isEmpty()) {
        MsgBox(problem + QStringLiteral("\r\nIt could not be kept elsewhere either: free some "
                                        "space and scan it again."),
               vbExclamation);
        return {};
    }
    MsgBox(problem + QStringLiteral("\r\nIt was kept as %1 and is shown with the other pages; "
                                    "file it from there, then free some space.")
                         .arg(QDir::toNativeSeparators(kept)),
           vbExclamation);
    return kept;
}
