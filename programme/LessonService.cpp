// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonService.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "LessonsWindow.h"

LessonService::LessonService(AppContext& context, RepeatLoop& loop, AutostartEntry& autostart,
                             LessonRunner::Busy busy, QObject* parent)
    : QObject(parent), m_context(context), m_autostart(autostart),
      m_gate(new SoundGate(context.settings, context.data, context.time, loop, this)),
      m_runner(new LessonRunner(context.settings, context.time, loop, *m_gate, context.dialogs,
                                std::move(busy), this))
{
    connect(m_gate, &SoundGate::stateChanged, this, &LessonService::promptChanged);
    connect(m_runner, &LessonRunner::lessonStarted, this, &LessonService::promptChanged);
    connect(m_runner, &LessonRunner::lessonEnded, this, &LessonService::promptChanged);
}

// The window is made without a parent, so it is deleted here; the QPointer is null if the window
// was already destroyed, and deleting null does nothing.
LessonService::~LessonService()
{
    delete m_window;
}

LessonsWindow* LessonService::window() const
{
    return m_window;
}

void LessonService::openWindow()
{
    if (!m_window) {
        m_window = new LessonsWindow(m_context, m_autostart);
        // The window is made only once, so this connection is made once; the gate reads its
        // settings again before the runner does, because the runner's look reads the gate's state.
        connect(m_window, &LessonsWindow::saved, this, [this] {
            m_gate->reload();
            m_runner->reload();
            emit promptChanged();
        });
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QString LessonService::prompt() const
{
    if (const auto& lesson = m_runner->lessonPlaying()) {
        // The occurrence's end is a UTC instant; it is shown in local time.
        const QTime end = lesson->end.toLocalTime().time();
        return QStringLiteral("Lesson playing until ") + end.toString(QStringLiteral("HH:mm"));
    }
    if (m_gate->state() == SoundGate::State::QuietHours)
        return QStringLiteral("Quiet hours: click a phrase to play anyway");
    return {};
}

bool LessonService::mayPlayByHand()
{
    // Only past the daily limit is the user asked, and not again once allowed. A Yes sets the
    // allowance, so later calls return true without a question.
    if (m_gate->state() != SoundGate::State::DailyLimit || m_gate->manualPlayAllowedPastLimit())
        return true;
    const Answer answer =
        m_context.dialogs.message(QStringLiteral("Parlavo!"),
                                  QStringLiteral("Today's %1 minutes of sound are used up.")
                                          .arg(m_gate->dailyLimit().minutes) +
                                      QChar(13) + QStringLiteral("Play this phrase all the same?"),
                                  MessageStyle::YesNoQuestion);
    if (answer != Answer::Yes)
        return false;
    m_gate->allowManualPlayPastLimit();
    return true;
}
