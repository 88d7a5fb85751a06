/*
 * Decodes a list of picture files into small RGB images on worker threads and hands them back in
 * list order. The constructor starts the first m_ahead files, and TakeNext tops that window up
 * before it waits for the next result, so no more than m_ahead results are outstanding at a time.
 * Workers run the static Reduce on copies of the path and the side, so the counters and futures
 * belong to the calling thread alone.
 */
#include "ThumbDecoder.h"

#include <QImageReader>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

ThumbDecoder::Reduced ThumbDecoder::Reduce(const QString& file, int side) {
    Reduced result;
    QImageReader reader(file);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty() || side <= 0) {
        result.error = reader.errorString();
        return result;
    }
    result.width = full.width();
    result.height = full.height();
    const float f = full.width() > full.height() ? float(side) / float(full.width())
                                                 : float(side) / float(full.height());
    // With side 96 a 4000 by 3000 picture gives f = 0.024 and so 96 by 72. The floor of 1 keeps a
    // very thin picture from rounding to an empty image.
    const int w = std::max(1, int(std::lround(f * float(full.width()))));
    const int h = std::max(1, int(std::lround(f * float(full.height()))));
    // A JPEG decodes straight to an eighth, a quarter or a half of its size.
    if (reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The smallest size that still covers w by h wins: 4000 by 3000 stops at an eighth, 500 by
        // 375.
        for (int d : {8, 4, 2}) {
            const QSize scaled((full.width() + d - 1) / d, (full.height() + d - 1) / d);
            if (scaled.width() >= w && scaled.height() >= h) {
                reader.setScaledSize(scaled);
                break;
            }
        }
    }
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        result.error = reader.errorString();
        return result;
    }
    // Only the picture is kept, three bytes a pixel, with its place in the
    // square as the image's offset: a folder of photographs keeps a thousand.
    QImage canvas(w, h, QImage::Format_RGB888);
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(0, 0, w, h), decoded);
    p.end();
    canvas.setOffset(QPoint(int(std::lrint((side - w) / 2.0)), int(std::lrint((side - h) / 2.0))));
    result.pic = std::move(canvas);
    return result;
}

ThumbDecoder::ThumbDecoder(QStringList files, int side)
    : m_files(std::move(files)), m_side(side),
      m_ahead(std::max(2, 2 * QThread::idealThreadCount())) {
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_results.resize(size_t(m_files.size()));
    startUpTo(m_ahead);
}

ThumbDecoder::~ThumbDecoder() {
    // Files still queued are dropped, so only decodes already running are waited for.
    m_pool.clear();
    m_pool.waitForDone();
}

void ThumbDecoder::startUpTo(int index) {
    for (; m_started < std::min<int>(index, int(m_files.size())); ++m_started) {
        // A packaged_task can only be moved, while the pool takes a copyable function, hence the
        // shared pointer.
        auto task = std::make_shared<std::packaged_task<Reduced()>>(
            [file = m_files[m_started], side = m_side] { return Reduce(file, side); });
        m_results[size_t(m_started)] = task->get_future();
        m_pool.start([task] { (*task)(); });
    }
}

ThumbDecoder::Reduced ThumbDecoder::TakeNext() {
    if (m_taken >= int(m_files.size()))
        return {};
    startUpTo(m_taken + m_ahead);
    return m_results[size_t(m_taken++)].get();
}
