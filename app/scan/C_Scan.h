#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

// Scans straight into numbered files of the scan buffer, without a preview,
// and announces each file written. Its owner shows the files (as
// thumbnails) when the announcements arrive.
class C_Scan : public QObject {
    Q_OBJECT
public:
    // A run taking pages while the source offers them gives up after this
    // many acquisitions in a row that stored nothing.
    static constexpr int kMaxFailedAcquisitions = 3;

    explicit C_Scan(QObject* parent = nullptr);

    // The library's save format, copied into the current scan format; the
    // stored setting "ScanImgFormat" is left alone.
    int32_t GraphicFormat() const;
    // Also the format of this scanner's pages from now on, whatever another
    // window sets as the current format later.
    void SetGraphicFormat(int32_t code);
    // The extension of this scanner's pages.
    QString FileExtension() const;

    // One page through the source's dialog into the next buffer file: its
    // full path, or "" when nothing was stored.
    QString ScanToFileNoPreview(QWidget* owner);
    // Pages while the source keeps offering them, each into the next buffer
    // file: the paths written. The caller opens the source (and chooses the
    // feeder) beforehand; the run closes it.
    QStringList ScanToFileNoPreviewMulty(QWidget* owner);

signals:
    // Raised once per file written, before the scan call returns.
    void SingleScanComplete(const QString& path);

private:
    // One page into the buffer file: where it was stored, or "".
    QString acquireInto(QWidget* owner, const QString& path);
    // A page the buffer could not take goes to a folder of its own; the
    // user is told either way.
    QString keepUnwrittenPage(const QString& bufferPath);

    std::optional<int32_t> m_format;
};
