// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalService.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "JournalKeeper.h"
#include "JournalWindow.h"
#include "JournalWriter.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TimeSource.h"

#include <QWidget>

JournalService::JournalService(AppContext& context, RepeatLoop& loop, QWidget* owner,
                               QObject* parent)
    : QObject(parent), m_context(context), m_owner(owner),
      m_writer(std::make_unique<JournalWriter>(pathIn(context.programDir), context.time)),
      m_keeper(new JournalKeeper(*m_writer, loop, context.settings, context.time, this))
{
    // Told once a run, and never in the way of play: the box waits its turn
    // in the event loop while the sound goes on.
    connect(m_writer.get(), &JournalWriter::trouble, this, [this](const QString& text) {
        m_context.dialogs.message(m_owner, QStringLiteral("Parlavo!"), text,
                                  MessageStyle::Information);
    });
    const int months = context.settings.value(SettingKeys::journalForgetMonths());
    if (months > 0)
        m_writer->forgetBefore(context.time.now().addMonths(-months).toMSecsSinceEpoch());
}

JournalService::~JournalService()
{
    delete m_window;
    // The keeper hands its last entries to the writer, which writes them
    // before it ends.
    delete m_keeper;
    m_writer.reset();
}

QString JournalService::pathIn(const QString& programDir)
{
    return programDir + QStringLiteral("/journal.db");
}

void JournalService::lessonMissed(const LessonPlanner::Occurrence& lesson,
                                  LessonPlanner::Missed why)
{
    m_keeper->lessonMissed(lesson, why);
}

void JournalService::openWindow()
{
    if (!m_window) {
        m_window = new JournalWindow(m_context, *m_writer, *m_keeper);
        connect(m_window, &JournalWindow::clipPlayed, this, &JournalService::clipPlayed);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

JournalWindow* JournalService::window() const
{
    return m_window;
}
