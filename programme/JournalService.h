// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LessonPlanner.h"

#include <QObject>
#include <QPointer>
#include <memory>

struct AppContext;
class JournalKeeper;
class JournalWindow;
class JournalWriter;
class RepeatLoop;
class QWidget;

// The training journal for as long as the program runs: what the repeat
// loop plays and which lessons were missed, kept in journal.db in the
// program directory, and the window that shows it.
class JournalService : public QObject {
    Q_OBJECT
public:
    // `owner` is the window whose box tells of trouble with the file.
    JournalService(AppContext& context, RepeatLoop& loop, QWidget* owner,
                   QObject* parent = nullptr);
    ~JournalService() override;

    static QString pathIn(const QString& programDir);

    void lessonMissed(const LessonPlanner::Occurrence& lesson, LessonPlanner::Missed why);

    // "Training &journal...": opens the window, or raises it.
    void openWindow();
    JournalWindow* window() const;
    JournalWriter& writer() { return *m_writer; }
    JournalKeeper& keeper() { return *m_keeper; }

signals:
    // The window played a heard clip back, this long.
    void clipPlayed(qint64 lengthMs);

private:
    AppContext& m_context;
    QPointer<QWidget> m_owner;
    std::unique_ptr<JournalWriter> m_writer;
    JournalKeeper* m_keeper = nullptr;
    QPointer<JournalWindow> m_window;
};
