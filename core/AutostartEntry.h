// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The desktop's "start when I log in" entry for the program: a desktop entry
// named after the program's id in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart).
class AutostartEntry {
public:
    AutostartEntry(QString autostartDir, QString appId, QString executable);

    static QString defaultDir();

    bool isOn() const;
    // Writes or removes the entry; false, with nothing half-written, when the
    // folder cannot be changed.
    bool setOn(bool on);

    QString path() const;
    // The entry's text: the executable quoted as desktop entries ask, so that
    // no character of its path is read as anything but the path.
    QString text() const;

private:
    QString m_dir;
    QString m_appId;
    QString m_executable;
};
