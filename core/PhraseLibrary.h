// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class SettingsStore;

// The eight phrase slots, as every window and service sees them: a name and
// a wave-file path each, kept in the settings (SettingKeys::slotName and
// slotFile) and read from there at each use, so a value written elsewhere is
// seen at once. Windows show what it says and follow changed(); none reads
// its own captions back as a phrase's name.
//
// A slot's loudness is measured by LoudnessKeeper and kept by
// PhraseLoudness; a measurement that changes how a slot sounds is announced
// by the keeper, not here.
class PhraseLibrary : public QObject {
    Q_OBJECT
public:
    explicit PhraseLibrary(SettingsStore& settings, QObject* parent = nullptr);

    // A slot number outside 1 to 8 has an empty name and file, and nothing
    // is ever stored under it.
    QString name(int slot) const;
    QString file(int slot) const;
    // Name and file together, in one change of the settings file; false
    // when the slot does not exist or the settings could not be written.
    bool store(int slot, const QString& name, const QString& file);
    // The lowest slot whose name equals text exactly.
    std::optional<int> lookup(const QString& text) const;

signals:
    // The slot was given a new phrase (imported or recorded).
    void changed(int slot);

private:
    SettingsStore& m_settings;
};
