// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LessonRunner.h"
#include "SoundGate.h"

#include <QObject>
#include <QPointer>
#include <memory>

struct AppContext;
class AutostartEntry;
class LessonsWindow;
class RepeatLoop;

// Lessons, quiet hours and the daily limit for as long as the program runs:
// the gate, the lesson runner and the Lessons window, on the main window's
// repeat loop.
class LessonService : public QObject {
    Q_OBJECT
public:
    LessonService(AppContext& context, RepeatLoop& loop, AutostartEntry& autostart,
                  LessonRunner::Busy busy, QObject* parent = nullptr);
    ~LessonService() override;

    SoundGate& gate() { return *m_gate; }
    LessonRunner& runner() { return *m_runner; }

    // "&Lessons and quiet hours...": opens the window, or raises it.
    void openWindow();
    LessonsWindow* window() const;

    // The main window's prompt while nobody chooses a slot: what plays
    // unattended, and whether the quiet hours are on.
    QString prompt() const;
    // Before a phrase button plays: past the daily limit the user is asked,
    // once a day, whether to play all the same.
    bool mayPlayByHand();

signals:
    void promptChanged();

private:
    AppContext& m_context;
    AutostartEntry& m_autostart;
    SoundGate* m_gate = nullptr;
    LessonRunner* m_runner = nullptr;
    QPointer<LessonsWindow> m_window;
};
