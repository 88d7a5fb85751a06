#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <cstdint>
#include <future>
#include <vector>

// Makes the reduced pictures of a folder's files on a pool of threads, a few
// files ahead of the viewer, which takes them one by one in listing order.
// Each file is decoded once, straight to a reduced size where the format
// allows it.
class ThumbDecoder {
public:
    struct Reduced {
        // The reduced picture, its offset its place in the cell's square;
        // null when the file holds no picture.
        QImage pic;
        int32_t width = 0;
        int32_t height = 0;
        QString error;
    };

    // One file: its longer side fills a square of side `side`, the other is
    // centred; rows and columns are dropped or repeated without smoothing.
    static Reduced Reduce(const QString& file, int side);

    ThumbDecoder(QStringList files, int side);
    // Waits for the files in work.
    ~ThumbDecoder();
    ThumbDecoder(const ThumbDecoder&) = delete;
    ThumbDecoder& operator=(const ThumbDecoder&) = delete;

    // The next file's picture, waiting for it when needed.
    Reduced TakeNext();

private:
    void startUpTo(int index);

    QStringList m_files;
    int m_side;
    QThreadPool m_pool;
    std::vector<std::future<Reduced>> m_results;
    int m_started = 0;
    int m_taken = 0;
    int m_ahead;
};
