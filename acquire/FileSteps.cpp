// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSteps.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace FileSteps {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, ssize_t size, off_t at)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, static_cast<size_t>(size), at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= done;
        at += done;
    }
    return true;
}

// Copies the stretch [from, to) of `source` into `target` at the same place.
bool copyStretch(int source, int target, off_t from, off_t to, const std::atomic<bool>& cancelled)
{
    std::vector<char> block(1 << 20);
    while (from < to) {
        if (cancelled.load())
            return false;
        const auto wanted = static_cast<size_t>(std::min<off_t>(to - from, block.size()));
        const ssize_t got = ::pread(source, block.data(), wanted, from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break; // the file shrank meanwhile
        if (!writeAll(target, block.data(), got, from))
            return false;
        from += got;
    }
    return true;
}

// Copies the content of `source` into `target`, holes kept as holes: a large
// sparse file costs only the stretches that hold data.
bool copyContent(int source, int target, off_t size, const std::atomic<bool>& cancelled)
{
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(source, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // a hole up to the end
        if (data < 0)
            return copyStretch(source, target, at, size, cancelled) &&
                   ::ftruncate(target, size) == 0;
        off_t hole = ::lseek(source, data, SEEK_HOLE);
        if (hole < 0)
            hole = size;
        if (!copyStretch(source, target, data, std::min(hole, size), cancelled))
            return false;
        at = hole;
    }
    return ::ftruncate(target, size) == 0;
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

} // namespace

Kind kindOf(const QString& path)
{
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Unreadable;
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::Other;
}

bool canWrite(const QString& path)
{
    // Without waiting: a FIFO put in the file's place meanwhile refuses at once.
    const Descriptor fd(
        ::open(native(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    return fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}

bool canCreate(const QString& path)
{
    const QByteArray name = native(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.constData());
    return true;
}

bool canCreateBeside(const QString& path)
{
    QTemporaryFile probe(QFileInfo(path).absolutePath() + QStringLiteral("/.copy-XXXXXX.wav"));
    return probe.open();
}

bool cloneReplacing(const QString& from, const QString& to, const std::atomic<bool>& cancelled)
{
    const Descriptor source(
        ::open(native(from).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (source.get() < 0 || ::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const QFileInfo target(to);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.copy-XXXXXX.wav"));
    if (!temp.open())
        return false;
    const int copy = temp.handle();

    if (::ioctl(copy, FICLONE, source.get()) != 0) {
        // A second name for the same file, where the file system has no
        // clones: as cheap, and nothing in this program writes into a phrase
        // file in place (a take replaces it by a rename).
        const QString link = temp.fileName() + QStringLiteral("-link");
        if (::link(native(from).constData(), native(link).constData()) == 0) {
            const bool renamed = renameOver(link, target.absoluteFilePath());
            // Renaming a name over another name of the same file leaves both.
            ::unlink(native(link).constData());
            return renamed;
        }
        if (!copyContent(source.get(), copy, info.st_size, cancelled))
            return false;
    }
    if (::fchmod(copy, info.st_mode & 07777) != 0 || ::fsync(copy) != 0)
        return false;
    if (!renameOver(temp.fileName(), target.absoluteFilePath()))
        return false;
    temp.setAutoRemove(false);
    return true;
}

bool emptyReplacing(const QString& to)
{
    const QFileInfo target(to);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.copy-XXXXXX.wav"));
    if (!temp.open())
        return false;
    // A backup in the program's folder is its owner's alone, whatever the
    // umask.
    const QString empty = temp.fileName() + QStringLiteral("-empty");
    const int fd = ::open(native(empty).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    ::close(fd);
    if (renameOver(empty, target.absoluteFilePath()))
        return true;
    ::unlink(native(empty).constData());
    return false;
}

} // namespace FileSteps
