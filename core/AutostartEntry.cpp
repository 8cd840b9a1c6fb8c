// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A desktop entry's Exec argument: in double quotes, with the characters
// that keep a meaning inside them escaped, then the file's own escapes.
QString execArgument(const QString& path)
{
    // Each double quote, backtick, dollar sign and backslash gets a backslash in front, since
    // those keep a meaning inside double quotes on an Exec line.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Field codes begin with '%'; a backslash is the value's own escape.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // This pass doubles every backslash, including those added above, because the file's own
    // string escapes are undone before Exec is split; for example, /x$y becomes /x\$y, then
    // "/x\$y", then "/x\\$y".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Newline and carriage return become the two-character escapes only after the doubling, so
    // their backslashes stay single.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return quoted;
}

} // namespace

AutostartEntry::AutostartEntry(QString autostartDir, QString appId, QString executable)
    : m_dir(std::move(autostartDir)), m_appId(std::move(appId)), m_executable(std::move(executable))
{
}

QString AutostartEntry::defaultDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString AutostartEntry::path() const
{
    return m_dir + QLatin1Char('/') + m_appId + QStringLiteral(".desktop");
}

bool AutostartEntry::isOn() const
{
    // The entry counts as on whenever a file exists at path(), whatever that file contains.
    return QFile::exists(path());
}

QString AutostartEntry::text() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Parlavo\n"
                          "Comment=Teaches a pet bird to talk: lessons at their times of day\n"
                          "Exec=%1\n"
                          "Icon=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(m_executable), m_appId);
}

bool AutostartEntry::setOn(bool on)
{
    // Switching off with no file present succeeds without touching the disk.
    if (!on)
        return !isOn() || QFile::remove(path());
    if (!QDir().mkpath(m_dir))
        return false;
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so any failure
    // leaves an earlier entry as it was.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text().toUtf8());
    // A write error on the file above also makes commit return false.
    return file.commit();
}
