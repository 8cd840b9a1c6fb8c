// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t FolderMode = 0700;
constexpr mode_t FileMode = 0600;
constexpr mode_t NotTheOwners = 077;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

void tightenEntry(int folder, const char* name)
{
    // Looked at before it is opened: a FIFO or a device is never opened,
    // and a link is not followed. A file with another name (a hard link) may
    // be the same file somewhere else: it keeps its permissions.
    struct stat seen {};
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_nlink != 1 || (seen.st_mode & NotTheOwners) == 0)
        return;
    const int fd =
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_ino == seen.st_ino &&
        opened.st_dev == seen.st_dev)
        ::fchmod(fd, opened.st_mode & 0700);
    ::close(fd);
}

} // namespace

bool makeFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString at = clean; !at.isEmpty() && !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString& folder : std::as_const(missing)) {
        const QByteArray name = native(folder);
        if (::mkdir(name.constData(), FolderMode) == 0)
            // mkdir(2) takes the umask away from the mode: set it whole.
            ::chmod(name.constData(), FolderMode);
        else if (errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

bool makeFile(const QString& path)
{
    const QByteArray name = native(path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
    if (fd >= 0) {
        ::fchmod(fd, FileMode);
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

void tighten(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat own {};
    if (::fstat(fd, &own) == 0 && (own.st_mode & NotTheOwners) != 0)
        ::fchmod(fd, own.st_mode & 07700);
    // The listing gets a descriptor of its own, closed with it.
    DIR* listing = ::fdopendir(::dup(fd));
    if (listing) {
        while (const dirent* entry = ::readdir(listing)) {
            const char* name = entry->d_name;
            if (qstrcmp(name, ".") != 0 && qstrcmp(name, "..") != 0)
                tightenEntry(fd, name);
        }
        ::closedir(listing);
    }
    ::close(fd);
}

} // namespace PrivateFiles
