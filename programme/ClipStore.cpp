// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipStore.h"

#include "PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isClipName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && name.endsWith(QLatin1String(".flac"));
}

// The last part of a row's path: what a row may mean, whatever folder it
// was written in (a data folder moved or copied since).
QString lastPart(const QString& clip)
{
    return clip.mid(clip.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

ClipStore::ClipStore(QString folder) : m_folder(QDir::cleanPath(folder))
{
    PrivateFiles::tighten(m_folder);
    for (const Clip& clip : clips())
        m_before.insert(clip.name);
}

QString ClipStore::folderIn(const QString& programDir)
{
    return programDir + QStringLiteral("/heard");
}

QString ClipStore::nameOf(const QString& folder, const QString& clip)
{
    if (clip.isEmpty() || clip == QLatin1String(".") || clip == QLatin1String(".."))
        return {};
    if (!clip.contains(QLatin1Char('/')))
        return clip;
    // Only a whole path straight inside the folder, as older versions wrote
    // it: a relative path with a folder in it, or one that leads out
    // through "..", is none of the folder's clips.
    if (!QDir::isAbsolutePath(clip))
        return {};
    const QString clean = QDir::cleanPath(clip);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (clean.left(slash) != QDir::cleanPath(folder))
        return {};
    return clean.mid(slash + 1);
}

QString ClipStore::rowValue(const QString& folder, const QString& path)
{
    const QString name = nameOf(folder, path);
    return name.isEmpty() ? path : name;
}

QString ClipStore::pathOf(const QString& folder, const QString& clip)
{
    const QString name = nameOf(folder, clip);
    return name.isEmpty() ? clip : QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

QList<ClipStore::Clip> ClipStore::clips() const
{
    QList<Clip> found;
    const QDir dir(m_folder);
    // Links and broken links are listed as themselves, never followed.
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!isClipName(name))
            continue;
        struct stat info {};
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &info) != 0)
            continue;
        if (S_ISREG(info.st_mode))
            found.append({name, qint64(info.st_size)});
        else if (S_ISLNK(info.st_mode))
            found.append({name, 0});
    }
    // Their names begin with when they were heard: the oldest come first.
    std::sort(found.begin(), found.end(),
              [](const Clip& a, const Clip& b) { return a.name < b.name; });
    return found;
}

bool ClipStore::kept(const QString& name) const
{
    return m_starred.contains(name) || (!m_learned && m_before.contains(name));
}

bool ClipStore::removeClip(const QString& name)
{
    struct stat info {};
    const QByteArray path = QFile::encodeName(m_folder + QLatin1Char('/') + name);
    if (::lstat(path.constData(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        return false;
    // unlink(2) takes a link itself, never what it points to.
    return ::unlink(path.constData()) == 0;
}

ClipStore::Added ClipStore::add(qint64 startMs,
                                const std::function<bool(const QString& path)>& write)
{
    if (!PrivateFiles::makeFolder(m_folder))
        return {};
    const QString stem = m_folder + QStringLiteral("/heard-") +
                         QDateTime::fromMSecsSinceEpoch(startMs, QTimeZone::utc())
                             .toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = stem + QStringLiteral(".flac");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".flac");
    if (!write(path))
        return {};
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Whoever wrote it, the clip is its owner's alone.
    if ((info.st_mode & 077) != 0)
        ::chmod(native.constData(), 0600);
    return {path, qint64(info.st_size)};
}

void ClipStore::learn(const QList<Row>& rows)
{
    std::lock_guard<std::mutex> lock(m_lock);
    QSet<QString> named;
    for (const Row& row : rows) {
        // Kept when a row may mean it at all; only removing needs certainty.
        const QString name = lastPart(row.clip);
        named.insert(name);
        if (row.starred)
            m_starred.insert(name);
    }
    m_learned = true;
    for (const QString& name : std::as_const(m_before)) {
        if (!named.contains(name))
            removeClip(name);
    }
    m_before.clear();
}

int ClipStore::setAside(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_before.isEmpty() || !PrivateFiles::makeFolder(folder))
        return 0;
    int moved = 0;
    QSet<QString> left;
    for (const QString& name : std::as_const(m_before)) {
        const QByteArray from = QFile::encodeName(m_folder + QLatin1Char('/') + name);
        const QByteArray to = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat info {};
        // rename(2) moves a link itself; nothing already there is replaced.
        if (::lstat(to.constData(), &info) != 0 && ::rename(from.constData(), to.constData()) == 0)
            ++moved;
        else if (::lstat(from.constData(), &info) == 0)
            left.insert(name);
    }
    // Those that stayed are kept until a journal names them.
    for (const QString& name : std::as_const(left))
        m_starred.insert(name);
    m_before.clear();
    m_learned = true;
    return moved;
}

void ClipStore::setStarred(const QString& clip, bool starred)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (starred)
        m_starred.insert(lastPart(clip));
    else
        m_starred.remove(lastPart(clip));
}

bool ClipStore::remove(const QString& clip)
{
    const QString name = nameOf(m_folder, clip);
    if (!isClipName(name))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_starred.remove(name);
    return removeClip(name);
}

QStringList ClipStore::makeRoom(qint64 limitBytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const QList<Clip> all = clips();
    qint64 total = 0;
    for (const Clip& clip : all)
        total += clip.bytes;
    QStringList removed;
    for (const Clip& clip : all) {
        if (total <= limitBytes)
            break;
        if (kept(clip.name) || !removeClip(clip.name))
            continue;
        total -= clip.bytes;
        removed.append(clip.name);
    }
    return removed;
}

qint64 ClipStore::bytes() const
{
    qint64 total = 0;
    for (const Clip& clip : clips())
        total += clip.bytes;
    return total;
}
