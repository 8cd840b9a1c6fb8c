// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class SettingsStore;
class TimeSource;
class Timer;

// The programming window's quick tips without widgets: which of the twelve
// tips shows, where, how large and when. Places and sizes are twips of the
// window's client area.
class QuickTips : public QObject {
    Q_OBJECT
public:
    // The twelve areas, numbered as their tips.
    enum Area {
        PlayTime = 1, // hot zone Image1 (play_amt)
        SilenceTime,  // hot zone Image2 (silence_amt)
        Cycles,       // hot zone Image3 (cycle_val)
        Phrases,      // List1
        Add,          // Command3
        Pause,        // hot zone Image4 (HScroll1)
        PlayList,     // List2
        Delete,       // Command4
        Play,         // Command1
        Cancel,       // Command2
        Switch,       // Check1
        Stop,         // Command5
    };
    static constexpr int AreaCount = 12;

    enum class State { Idle, Pending, Shown, Spent };

    // What the tips remember for the whole run: closing and reopening the
    // window keeps it.
    struct Memory {
        int tipShown = 0;
        int tipNum = 0;
        int tipLeft = 0;
        int tipTop = 0;
    };

    // Both timers run from here on, as they do from the window's creation.
    QuickTips(TimeSource& time, SettingsStore& settings, Memory& memory, QObject* parent = nullptr);

    // The pointer at `pointer` (twips, within the area) over `area`, whose
    // own left and top in the window are `areaTopLeft` (for a hot zone,
    // those of its scroll bar).
    void pointerOverArea(Area area, QPointF pointer, QPoint areaTopLeft);
    void pointerOverTipBox();
    // The pointer over the window's bare background, and Play.
    void clearTip();
    // The switch has taken its new value (checked = tips off).
    void switchClicked(bool checked);
    // The switch's value without its click handling.
    void setSwitchChecked(bool checked) { m_switchChecked = checked; }
    bool switchChecked() const { return m_switchChecked; }

    State state() const;
    bool boxVisible() const { return m_boxVisible; }
    QRect boxGeometry() const { return m_box; }
    QString boxText() const { return m_text; }
    // Rows with a fixed width have room for two lines and wrap.
    bool boxWraps() const { return m_wraps; }

    static QString text(Area area, bool switchChecked);
    static bool isHotZone(Area area);

    Timer& tipDelay() { return *ToolTipTimer; }
    Timer& tipRemover() { return *TipRemover; }

signals:
    void boxShown();
    void boxHidden();

private:
    void onTipDelay();
    void onTipRemover();
    void ShowTip();
    void hideBox();

    SettingsStore& m_settings;
    Memory& m_memory;
    Timer* ToolTipTimer = nullptr;
    Timer* TipRemover = nullptr;
    bool m_switchChecked = false;
    bool m_boxVisible = false;
    QRect m_box;
    QString m_text;
    bool m_wraps = false;
};
