#pragma once

#include "MultipageFile.h"
#include "Page.h"

#include <QPixmap>
#include <QString>

#include <memory>

namespace twain {

// The file side of the library, the same whatever the pages come from: the
// save format, single-page files, the open multipage file, loading and
// converting images. Failures leave their text in lastError().
class PageFiles {
public:
    void SetSaveFormat(int format);
    int GetSaveFormat() const { return m_saveFormat; }
    void SetMultipageFormat(int kind) { m_multipageKind = kind; }
    int GetMultipageFormat() const { return m_multipageKind; }
    void SetJpegQuality(int quality);

    // A page into a file of the save format.
    int WriteFile(const Page* page, const QString& path);
    int BeginMultipageFile(const QString& path);
    int DibWritePage(const Page* page);
    int EndMultipageFile();
    bool multipageOpen() const { return m_multipage != nullptr; }

    QPixmap ToPicture(const Page* page) const;
    PageHandle Load(const QString& path, int index);
    // Bilevel pages go to JPEG as grey.
    int WriteToJpeg(const Page* page, const QString& path);

    const QString& lastError() const { return m_lastError; }
    void setLastError(const QString& text) { m_lastError = text; }

private:
    int m_saveFormat = 0;
    int m_multipageKind = 0;
    int m_jpegQuality = 75;
    std::unique_ptr<MultipageFile> m_multipage;
    QString m_lastError;
};

} // namespace twain
