// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class PlayList;
class SettingsStore;

// The rules of the programme's bars and play list, without widgets: play time
// P, silence time S and cycle count c kept so that a whole programme fits into
// 1441 minutes, the nested order in which a change ripples through the other
// bars, the play-list trim, the warnings and the play list's capacity.
//
// Each bar behaves as the window's scroll bars do: a change of value runs its
// handling once, setting an equal value runs nothing, and lowering the
// maximum below the value moves the value and runs the handling.
class ProgrammeEditor : public QObject {
    Q_OBJECT
public:
    struct Bar {
        int minimum = 0;
        int maximum = 0;
        int value = 0;
    };

    enum class AddResult { Added, NothingSelected, NoRoom };
    enum class DeleteResult { Deleted, NothingSelected, NothingCurrent, NothingToDelete };

    static const QString PlayWarning;
    static const QString PlayFocusWarning;
    static const QString SilenceWarning;
    static const QString CycleWarning;
    static const QString TrimMessage;

    ProgrammeEditor(PlayList& list, const SettingsStore& settings, QObject* parent = nullptr);

    const Bar& play() const { return m_play; }
    const Bar& silence() const { return m_silence; }
    const Bar& cycles() const { return m_cycles; }
    // The cycle count as shown beside its bar; Add and Play read it from here.
    int cycleCap() const { return m_cycleCap; }
    static int hours(int minutes) { return minutes / 60; }
    static int minutesPastHour(int minutes) { return minutes - 60 * hours(minutes); }
    std::optional<QString> warning() const { return m_warning; }

    // A change by the user or the program.
    void setPlay(int value);
    void setSilence(int value);
    void setCycles(int value);
    // Restoring at load: the handling runs also when the value is unchanged.
    void restorePlay(int value);
    void restoreSilence(int value);
    void restoreCycles(int value);
    // After loading: a play time of 0 becomes 1.
    void raisePlayMinimum();

    void focusPlay();
    void focusSilence();
    void focusCycles();
    void hideWarning();

    // `selectedSlot` is the slot (1 to 8) picked in the phrase list, if any.
    AddResult add(std::optional<int> selectedSlot);
    // Removes exactly the selected rows when the list has a current entry.
    DeleteResult remove(bool hasCurrent, const QList<int>& selectedRows);
    static QString message(AddResult result);
    static QString message(DeleteResult result);

signals:
    // Any bar's value or range, or a caption, has changed.
    void barsChanged();
    // Shown anew, also when the same text was showing: its time starts again.
    void warningShown(const QString& text);
    void warningHidden();
    // Entries have been cut from the end of the play list; tell the user.
    void playListTrimmed();

private:
    enum class Which { Play, Silence, Cycles };
    void assign(Which which, int value, bool force);
    void changed(Which which);
    void setMaximum(Which which, int maximum);
    Bar& bar(Which which);

    void sliderUpdate();
    void onPlayChanged();
    void onSilenceChanged();
    void onCyclesChanged();
    void trim(int limit);
    void showWarning(const QString& text);

    PlayList& m_list;
    const SettingsStore& m_settings;
    Bar m_play{0, 719, 0};
    Bar m_silence{1, 1440, 1};
    Bar m_cycles{0, 100, 0};
    int m_cycleCap = 0;
    std::optional<QString> m_warning;
};
