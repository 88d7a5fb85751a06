/*
 * Reserves a uniquely named hidden file beside the target, lets the caller fill it by path, then
 * renames it over the target. create() must succeed before commit(); the destructor removes
 * whatever was not committed.
 */
#include "PartialFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace twain {

PartialFile::PartialFile(QString target) : m_target(std::move(target)) {}

PartialFile::~PartialFile() {
    if (!m_committed && !m_temp.isEmpty())
        QFile::remove(m_temp);
}

bool PartialFile::create() {
    const QFileInfo info(m_target);
    if (info.fileName().isEmpty()) {
        m_error = QStringLiteral("No file name in \"%1\"").arg(m_target);
        return false;
    }
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX.part"));
    // The QTemporaryFile object ends with this function; its file has to outlive it to keep the
    // name reserved.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        m_error = QStringLiteral("Cannot write in \"%1\": %2")
                      .arg(QDir::toNativeSeparators(info.absolutePath()), temp.errorString());
        return false;
    }
    m_temp = temp.fileName();
    return true;
}

bool PartialFile::commit() {
    std::error_code ec;
    // An existing target is replaced in one step, since both names share a folder; on failure the
    // destructor still removes the temporary file.
    std::filesystem::rename(QFile::encodeName(m_temp).toStdString(),
                            QFile::encodeName(m_target).toStdString(), ec);
    if (ec) {
        m_error =
            QStringLiteral("Cannot save \"%1\": %2")
                .arg(QDir::toNativeSeparators(m_target), QString::fromStdString(ec.message()));
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace twain
