// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "IniDocument.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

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

SettingsStore::SettingsStore(QString iniPath) : m_path(std::move(iniPath)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/avilo/avilo.ini");
}

const SettingsStore::Snapshot& SettingsStore::current() const
{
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
    bool changed = false;
    for (const SettingsBatch::Change& change : batch.changes()) {
        changed |= change.key.isEmpty() ? document.removeSection(change.section)
                                        : document.set(change.section, change.key, change.value);
    }
    if (!changed)
        return true;
    if (now.state == Snapshot::State::Readable && !now.document.isClean() &&
        !keepCopyOfUnreadableLines())
        return false;

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    const QByteArray text = document.serialize();
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    m_snapshot.reset();
    if (written) {
        // What was just written is the file now: keep it rather than parse it again.
        auto after = std::make_unique<Snapshot>(Snapshot::of(m_path));
        if (after->state == Snapshot::State::Readable) {
            after->document = std::move(document);
            after->document.markWritten();
            m_snapshot = std::move(after);
        }
    }
    return written;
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
        if (!QFileInfo::exists(copy)) {
            QSaveFile out(copy);
            return out.open(QIODevice::WriteOnly) && out.write(bad) == bad.size() && out.commit();
        }
        bool same = false;
        if (contents(copy, &same) == bad && same)
            return true; // kept already
    }
    return false;
}
