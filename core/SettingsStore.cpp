// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "IniDocument.h"
#include "PrivateFiles.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

struct SettingsStore::Snapshot {
    enum class State { Missing, Readable, Unreadable };
    State state = State::Missing;

    // What tells one version of the file from another without reading it:
    // every replacement is a new inode, and an edit in place changes the times.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        bool operator==(const Identity& o) const
        {
            return device == o.device && inode == o.inode && size == o.size &&
                   modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
                   changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    } identity;

    IniDocument document;

    // The state and identity of the file at path, not its contents.
    static Snapshot of(const QString& path)
    {
        Snapshot snapshot;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
            snapshot.state =
                errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unreadable;
            return snapshot;
        }
        snapshot.identity = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
        snapshot.state = S_ISREG(info.st_mode) ? State::Readable : State::Unreadable;
        return snapshot;
    }
};

// Whether the file may have changed since the store last looked at it, told
// without looking at it: the system queues a note of each change in the
// file's folder (while that folder is missing, in the nearest one above it
// that is there). Where it cannot be asked (no inotify left, the file a link
// to elsewhere), the file may always have changed.
class SettingsStore::DiskWatch {
public:
    explicit DiskWatch(const QString& path)
        : m_file(QFile::encodeName(QFileInfo(path).absoluteFilePath())),
          m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~DiskWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DiskWatch(const DiskWatch&) = delete;
    DiskWatch& operator=(const DiskWatch&) = delete;

    // True when a note came since the last call to rearm().
    bool changed()
    {
        if (m_fd < 0 || m_wd < 0 || m_link)
            return true;
        return drain();
    }

    // Before the file is looked at: what changes after this is noted.
    void rearm()
    {
        if (m_fd < 0)
            return;
        drain();
        struct stat seen {};
        m_link = ::lstat(m_file.constData(), &seen) == 0 && S_ISLNK(seen.st_mode);
        QByteArray folder = m_file;
        do {
            const qsizetype slash = folder.lastIndexOf('/');
            folder.truncate(slash > 0 ? slash : 1);
        } while (folder.size() > 1 && ::stat(folder.constData(), &seen) != 0);
        // Added again each time: the folder may be another one by the same
        // name now (made anew, or moved there), and a watch stays with the one
        // it was given. The same folder gives the same watch back.
        const int wd =
            ::inotify_add_watch(m_fd, folder.constData(),
                                IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
        if (m_wd >= 0 && m_wd != wd)
            ::inotify_rm_watch(m_fd, m_wd);
        m_wd = wd;
        drain();
    }

private:
    bool drain()
    {
        alignas(inotify_event) char notes[4096];
        bool any = false;
        while (::read(m_fd, notes, sizeof notes) > 0)
            any = true;
        return any;
    }

    QByteArray m_file;
    int m_fd = -1;
    int m_wd = -1;
    bool m_link = false;
};

SettingsStore::SettingsStore(QString iniPath, Access access, QObject* parent)
    : QObject(parent), m_path(std::move(iniPath)), m_access(access),
      m_watch(std::make_unique<DiskWatch>(m_path))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/avilo/avilo.ini");
}

const SettingsStore::Snapshot& SettingsStore::current() const
{
    if (m_snapshot && !m_watch->changed())
        return *m_snapshot;
    m_watch->rearm();
    auto next = std::make_unique<Snapshot>(Snapshot::of(m_path));
    if (next->state == Snapshot::State::Readable) {
        if (m_snapshot && m_snapshot->state == Snapshot::State::Readable &&
            m_snapshot->identity == next->identity)
            return *m_snapshot;
        bool readable = false;
        // The document keeps this text: a value in it becomes a string only when read.
        const QByteArray data = contents(m_path, &readable);
        if (readable)
            next->document = IniDocument::parse(data);
        else
            next->state = Snapshot::State::Unreadable;
    }
    m_snapshot = std::move(next);
    return *m_snapshot;
}

QString SettingsStore::read(const QString& section, const QString& key,
                            const QString& fallback) const
{
    return current().document.value(section, key).value_or(fallback);
}

QString SettingsStore::read(const QString& section, const QString& key, int fallback) const
{
    return read(section, key, QString::number(fallback));
}

QList<std::pair<QString, QString>> SettingsStore::entries(const QString& section) const
{
    return current().document.entries(section);
}

QString SettingsStore::read(const SettingKey& key) const
{
    return read(key.section, key.key, key.fallback);
}

QString SettingsStore::read(const SettingKey& key, const QString& fallback) const
{
    return read(key.section, key.key, fallback);
}

bool SettingsStore::write(const SettingKey& key, const QString& value)
{
    return write(key.section, key.key, value);
}

bool SettingsStore::write(const QString& section, const QString& key, const QString& value)
{
    return apply(SettingsBatch().set(section, key, value));
}

bool SettingsStore::deleteSection(const QString& section)
{
    if (!current().document.hasSection(section))
        return false;
    return apply(SettingsBatch().removeSection(section));
}

bool SettingsStore::apply(const SettingsBatch& batch)
{
    const Snapshot& now = current();
    // A file that is there but cannot be read cannot be kept: never replace it.
    if (now.state == Snapshot::State::Unreadable)
        return false;
    IniDocument document = now.document;
    QList<std::pair<QString, QString>> changes;
    for (const SettingsBatch::Change& change : batch.changes()) {
        const bool altered = change.key.isEmpty() ? document.removeSection(change.section)
                             : change.remove
                                 ? document.remove(change.section, change.key)
                                 : document.set(change.section, change.key, change.value);
        if (altered)
            changes.append({change.section, change.key});
    }
    if (changes.isEmpty())
        return true;
    if (now.state == Snapshot::State::Readable && !now.document.isClean() &&
        !keepCopyOfUnreadableLines())
        return false;

    const QString folder = QFileInfo(m_path).absolutePath();
    if (m_access == Access::OwnerOnly)
        PrivateFiles::makeFolder(folder);
    else
        QDir().mkpath(folder);
    const bool written = saveFile(m_path, document.serialize());
    m_snapshot.reset();
    if (written) {
        // What was just written is the file now: keep it rather than parse it
        // again. The notes of the store's own write are not news.
        m_watch->rearm();
        auto after = std::make_unique<Snapshot>(Snapshot::of(m_path));
        if (after->state == Snapshot::State::Readable) {
            after->document = std::move(document);
            after->document.markWritten();
            m_snapshot = std::move(after);
        }
        for (const auto& [section, key] : std::as_const(changes))
            emit changed(section, key);
    }
    return written;
}

bool SettingsStore::saveFile(const QString& path, const QByteArray& bytes) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set on the new file before it takes the old one's place, whatever the umask.
    if (m_access == Access::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

bool SettingsStore::keepCopyOfUnreadableLines() const
{
    bool readable = false;
    const QByteArray bad = contents(m_path, &readable);
    if (!readable)
        return false;
    const QString base =
        m_path + QStringLiteral(".bad-") +
        QFileInfo(m_path).lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        const QString copy = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        if (!QFileInfo::exists(copy))
            return saveFile(copy, bad);
        bool same = false;
        if (contents(copy, &same) == bad && same)
            return true; // kept already
    }
    return false;
}
