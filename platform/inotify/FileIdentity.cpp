/*
 * Reads identities through system calls: IdOf takes device and inode from lstat, and HandleOf asks
 * the kernel for the file system's handle. IdentityText joins the two into one text and
 * ParseIdentityText takes it apart again. ListFolder walks a folder once and gives each entry with
 * its inode and kind.
 */
#include "FileIdentity.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace fswatch {

FileId IdOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

QByteArray HandleOf(const QString& path) {
    // Handles of the common file systems fit in 128 bytes.
    constexpr unsigned kMaxHandle = 128;
    alignas(file_handle) char buffer[sizeof(file_handle) + kMaxHandle];
    auto* handle = reinterpret_cast<file_handle*>(buffer);
    // On the way in this is the room behind the header, on return the length of the handle, which
    // is what gets appended below.
    handle->handle_bytes = kMaxHandle;
    int mountId = 0;
    if (::name_to_handle_at(AT_FDCWD, QFile::encodeName(path).constData(), handle, &mountId, 0) !=
        0)
        return {};
    // The type comes first, as four raw bytes: FileTable::putHandle relies on that place to
    // shorten it.
    QByteArray out(reinterpret_cast<const char*>(&handle->handle_type), sizeof handle->handle_type);
    out.append(reinterpret_cast<const char*>(handle->f_handle), int(handle->handle_bytes));
    return out;
}

QString IdentityText(const QString& path) {
    const FileId id = IdOf(path);
    if (!id.valid())
        return {};
    // With device 2049, inode 77 and no handle the text is "2049:77:", which still splits into the
    // three parts ParseIdentityText asks for.
    return QStringLiteral("%1:%2:%3")
        .arg(id.dev)
        .arg(id.ino)
        .arg(QString::fromLatin1(HandleOf(path).toHex()));
}

bool ParseIdentityText(const QString& text, FileId& id, QByteArray& handle) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool devOk = false;
    bool inoOk = false;
    const FileId read{parts[0].toULongLong(&devOk), parts[1].toULongLong(&inoOk)};
    const QByteArray hex = parts[2].toLatin1();
    // fromHex skips characters that are no hex digits, so the bytes are turned back into text and
    // compared: "zz01" gives 01 and is refused.
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (!devOk || !inoOk || !read.valid() || bytes.toHex() != hex.toLower())
        return false;
    id = read;
    handle = bytes;
    return true;
}

bool ListFolder(const QString& folder, std::vector<FolderEntry>& entries) {
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encoded.constData()), ::closedir);
    if (!dir)
        return false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before, tells
        // them apart.
        errno = 0;
        const dirent* d = ::readdir(dir.get());
        if (!d)
            return errno == 0;
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        FolderEntry e;
        e.name = QFile::decodeName(d->d_name);
        e.ino = static_cast<uint64_t>(d->d_ino);
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems leave the type to a look at the entry.
            struct stat st {};
            if (::fstatat(::dirfd(dir.get()), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        e.kind = type == DT_DIR   ? FolderEntry::Kind::Folder
                 : type == DT_REG ? FolderEntry::Kind::File
                                  : FolderEntry::Kind::Other;
        entries.push_back(std::move(e));
    }
}

} // namespace fswatch
