// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Lesson.h"
#include "LessonSettings.h"

#include <QWidget>

struct AppContext;
class AutostartEntry;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

// The "Lessons" window: the weekly lesson timetable, the quiet hours, the
// daily limit and starting at login. Edits stay in the window until Save,
// which writes them in one go; the lesson runner then reads them afresh.
class LessonsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 150;

    LessonsWindow(AppContext& context, AutostartEntry& autostart, QWidget* parent = nullptr);

    // What the controls hold now.
    QList<Lesson> lessons() const;
    QuietHours quietHours() const;
    DailyLimit dailyLimit() const;

    // Writes everything; false, with a message, when the settings could not
    // be written.
    bool save();

    // The controls, for the window's own code and for tests.
    struct Form {
        QTableWidget* lessonTable = nullptr;
        QPushButton* addLesson = nullptr;
        QPushButton* deleteLesson = nullptr;
        QCheckBox* quietOn = nullptr;
        QTimeEdit* quietFrom = nullptr;
        QTimeEdit* quietTo = nullptr;
        QCheckBox* limitOn = nullptr;
        QSpinBox* limitMinutes = nullptr;
        QCheckBox* startAtLogin = nullptr;
        QCheckBox* listenOn = nullptr;
        QSpinBox* listenMinutes = nullptr;
        QSpinBox* clipsMegabytes = nullptr;
        QLabel* skippedRows = nullptr;
        QPushButton* saveLessons = nullptr;
        QPushButton* closeLessons = nullptr;
    };
    const Form& form() const { return m_form; }

signals:
    // The timetable or its limits were written.
    void saved();

private:
    enum Column { On, Days, Start, Minutes, Plays, Pause, ColumnCount };
    void buildControls();
    void load();
    void appendRow(const Lesson& lesson);
    Lesson rowAt(int row) const;
    void updateButtons();

    AppContext& m_context;
    AutostartEntry& m_autostart;
    Form m_form;
    bool m_quietToEndOfDay = false; // the file's quiet hours end at 24:00
};
