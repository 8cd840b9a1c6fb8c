// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonsWindow.h"

#include "AppContext.h"
#include "AutostartEntry.h"
#include "Dialogs.h"
#include "HelpContext.h"
#include "LessonTimetable.h"
#include "ProgrammeWindowLook.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsReport.h"
#include "SettingsStore.h"
#include "WindowAccessibility.h"
#include "WindowFit.h"
#include "WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using ProgrammeWindowLook::lightLabel;

namespace {

// The window title; the messages in save use a shorter one.
const QString Title = QStringLiteral("Lessons - Parlavo!");

// The locale's way of writing a time, to the minute: lessons have no seconds.
QString timeFormat()
{
    // The short format with its seconds cut out along with the separator before them: "HH:mm:ss"
    // becomes "HH:mm", "h:mm:ss AP" becomes "h:mm AP".
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    return format;
}

// Seven check boxes, Monday first, in one table cell.
class DayChoice : public QWidget {
public:
    // QLocale counts day 1 as Monday, so box day sets bit day-1, the same bit fromText sets for
    // character day-1 of the row.
    explicit DayChoice(quint8 days)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(2);
        const QLocale locale;
        for (int day = 1; day <= 7; ++day) {
            auto* box = new QCheckBox(locale.dayName(day, QLocale::ShortFormat), this);
            box->setToolTip(locale.dayName(day));
            box->setAccessibleName(locale.dayName(day));
            box->setChecked((days >> (day - 1)) & 1);
            m_boxes.append(box);
            row->addWidget(box);
        }
    }
    quint8 days() const
    {
        quint8 days = 0;
        // The box at index i gives bit i, mirroring the constructor.
        for (int day = 0; day < m_boxes.size(); ++day) {
            if (m_boxes[day]->isChecked())
                days |= static_cast<quint8>(1 << day);
        }
        return days;
    }

private:
    QList<QCheckBox*> m_boxes;
};

} // namespace

// The order matters: the controls must exist before load fills them, and the fit comes last so it
// sizes the window to the loaded rows and any skipped-rows note. WA_DeleteOnClose makes the window
// delete itself once closed.
LessonsWindow::LessonsWindow(AppContext& context, AutostartEntry& autostart, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_autostart(autostart)
{
    reportPlainWindowsAsFrames();
    setObjectName(QStringLiteral("LessonsWindow"));
    setWindowTitle(Title);
    setWindowIcon(WindowLook::programIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext::set(this, HelpContextNumber);
    buildControls();
    load();
    WindowFit::fit(*this, m_context.screen);
}

void LessonsWindow::buildControls()
{
    QVBoxLayout* layout = ProgrammeWindowLook::clientLayout(this);
    QWidget* client = layout->parentWidget();

    layout->addWidget(lightLabel(QStringLiteral("Lessons of the week"), client));
    // Stays hidden unless load finds rows it could not read.
    m_form.skippedRows = lightLabel(QString(), client);
    m_form.skippedRows->setWordWrap(true);
    m_form.skippedRows->hide();
    layout->addWidget(m_form.skippedRows);

    // Starts empty; appendRow adds one row per lesson, each cell a widget.
    auto* table = new QTableWidget(0, ColumnCount, client);
    table->setObjectName(QStringLiteral("lessonTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("On"), QStringLiteral("Days"),
                                      QStringLiteral("Start"), QStringLiteral("Minutes"),
                                      QStringLiteral("Plays"), QStringLiteral("Pause (s)")});
    table->verticalHeader()->setVisible(false);
    // One whole row selected at most, since Delete removes only the current row.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(900, 220);
    m_form.lessonTable = table;
    layout->addWidget(table);

    auto* rowButtons = new QHBoxLayout;
    m_form.addLesson = new QPushButton(QStringLiteral("&Add lesson"), client);
    m_form.addLesson->setObjectName(QStringLiteral("addLesson"));
    m_form.deleteLesson = new QPushButton(QStringLiteral("&Delete lesson"), client);
    m_form.deleteLesson->setObjectName(QStringLiteral("deleteLesson"));
    rowButtons->addWidget(m_form.addLesson);
    rowButtons->addWidget(m_form.deleteLesson);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);

    auto* quietRow = new QHBoxLayout;
    m_form.quietOn = new QCheckBox(QStringLiteral("&Quiet hours from"), client);
    m_form.quietOn->setObjectName(QStringLiteral("quietOn"));
    WindowLook::makeLightYellow(m_form.quietOn);
    m_form.quietFrom = new QTimeEdit(client);
    m_form.quietFrom->setObjectName(QStringLiteral("quietFrom"));
    m_form.quietFrom->setDisplayFormat(timeFormat());
    m_form.quietFrom->setAccessibleName(QStringLiteral("Quiet hours begin"));
    m_form.quietTo = new QTimeEdit(client);
    m_form.quietTo->setObjectName(QStringLiteral("quietTo"));
    m_form.quietTo->setDisplayFormat(timeFormat());
    m_form.quietTo->setAccessibleName(QStringLiteral("Quiet hours end"));
    quietRow->addWidget(m_form.quietOn);
    quietRow->addWidget(m_form.quietFrom);
    quietRow->addWidget(lightLabel(QStringLiteral("to"), client));
    quietRow->addWidget(m_form.quietTo);
    quietRow->addStretch();
    layout->addLayout(quietRow);

    auto* limitRow = new QHBoxLayout;
    m_form.limitOn = new QCheckBox(QStringLiteral("At &most"), client);
    m_form.limitOn->setObjectName(QStringLiteral("limitOn"));
    WindowLook::makeLightYellow(m_form.limitOn);
    m_form.limitMinutes = new QSpinBox(client);
    m_form.limitMinutes->setObjectName(QStringLiteral("limitMinutes"));
    // The same bounds the DailyLimit type declares.
    m_form.limitMinutes->setRange(DailyLimit::MinMinutes, DailyLimit::MaxMinutes);
    m_form.limitMinutes->setAccessibleName(QStringLiteral("Minutes of sound a day"));
    limitRow->addWidget(m_form.limitOn);
    limitRow->addWidget(m_form.limitMinutes);
    limitRow->addWidget(lightLabel(QStringLiteral("minutes of sound a day"), client));
    limitRow->addStretch();
    layout->addLayout(limitRow);

    m_form.startAtLogin = new QCheckBox(QStringLiteral("Start Parlavo when I &log in"), client);
    m_form.startAtLogin->setObjectName(QStringLiteral("startAtLogin"));
    WindowLook::makeLightYellow(m_form.startAtLogin);
    layout->addWidget(m_form.startAtLogin);

    auto* listenRow = new QHBoxLayout;
    m_form.listenOn = new QCheckBox(
        QStringLiteral("Listen to my &bird in a programme's silences and for"), client);
    m_form.listenOn->setObjectName(QStringLiteral("listenOn"));
    WindowLook::makeLightYellow(m_form.listenOn);
    m_form.listenMinutes = new QSpinBox(client);
    m_form.listenMinutes->setObjectName(QStringLiteral("listenMinutes"));
    m_form.listenMinutes->setRange(1, 120);
    m_form.listenMinutes->setAccessibleName(QStringLiteral("Minutes of listening after a lesson"));
    listenRow->addWidget(m_form.listenOn);
    listenRow->addWidget(m_form.listenMinutes);
    listenRow->addWidget(lightLabel(QStringLiteral("minutes after a lesson"), client));
    listenRow->addStretch();
    layout->addLayout(listenRow);

    auto* clipsRow = new QHBoxLayout;
    clipsRow->addSpacing(24);
    clipsRow->addWidget(lightLabel(QStringLiteral("Keep up to"), client));
    m_form.clipsMegabytes = new QSpinBox(client);
    m_form.clipsMegabytes->setObjectName(QStringLiteral("clipsMegabytes"));
    m_form.clipsMegabytes->setRange(10, 100000);
    m_form.clipsMegabytes->setSingleStep(100);
    m_form.clipsMegabytes->setSuffix(QStringLiteral(" MB"));
    m_form.clipsMegabytes->setAccessibleName(QStringLiteral("Room for heard clips"));
    clipsRow->addWidget(m_form.clipsMegabytes);
    clipsRow->addWidget(
        lightLabel(QStringLiteral("of heard clips; the oldest unstarred go first"), client));
    clipsRow->addStretch();
    layout->addLayout(clipsRow);

    auto* endButtons = new QHBoxLayout;
    endButtons->addStretch();
    m_form.saveLessons = new QPushButton(QStringLiteral("&Save"), client);
    m_form.saveLessons->setObjectName(QStringLiteral("saveLessons"));
    // The default button, so Enter in the window saves.
    m_form.saveLessons->setDefault(true);
    m_form.closeLessons = new QPushButton(QStringLiteral("&Close"), client);
    m_form.closeLessons->setObjectName(QStringLiteral("closeLessons"));
    endButtons->addWidget(m_form.saveLessons);
    endButtons->addWidget(m_form.closeLessons);
    layout->addLayout(endButtons);

    // A Lesson as its defaults build it; the new row is selected so Delete acts on it at once, and
    // the buttons are updated since the row count may have reached the limit.
    connect(m_form.addLesson, &QPushButton::clicked, this, [this] {
        Lesson lesson;
        appendRow(lesson);
        m_form.lessonTable->selectRow(m_form.lessonTable->rowCount() - 1);
        updateButtons();
    });
    // currentRow is -1 when no row is current, and nothing is removed then.
    connect(m_form.deleteLesson, &QPushButton::clicked, this, [this] {
        const int row = m_form.lessonTable->currentRow();
        if (row >= 0)
            m_form.lessonTable->removeRow(row);
        updateButtons();
    });
    connect(m_form.lessonTable, &QTableWidget::itemSelectionChanged, this,
            &LessonsWindow::updateButtons);
    // The time edits are usable only while the quiet hours are on; load sets their state itself as
    // well, since setChecked with an unchanged value emits no toggled.
    connect(m_form.quietOn, &QCheckBox::toggled, this, [this](bool on) {
        m_form.quietFrom->setEnabled(on);
        m_form.quietTo->setEnabled(on);
    });
    connect(m_form.limitOn, &QCheckBox::toggled, m_form.limitMinutes, &QWidget::setEnabled);
    connect(m_form.listenOn, &QCheckBox::toggled, m_form.listenMinutes, &QWidget::setEnabled);
    connect(m_form.saveLessons, &QPushButton::clicked, this, &LessonsWindow::save);
    // Close does not call save: edits not saved are left unwritten.
    connect(m_form.closeLessons, &QPushButton::clicked, this, &QWidget::close);
}

void LessonsWindow::load()
{
    const LessonTimetable::Read read = LessonTimetable::read(m_context.settings);
    for (const Lesson& lesson : read.lessons)
        appendRow(lesson);
    // The note lists each skipped row as the file has it, and warns that Save rewrites the section
    // without them.
    if (!read.skipped.isEmpty()) {
        m_form.skippedRows->setText(
            QStringLiteral("These rows of the settings file could not be read and are left out; "
                           "Save drops them: %1")
                .arg(SettingsReport::listed(read.skipped, QStringLiteral("; "))));
        m_form.skippedRows->show();
    }
    const QuietHours quiet = LessonSettings::readQuietHours(m_context.settings);
    m_form.quietOn->setChecked(quiet.on);
    m_form.quietFrom->setTime(quiet.from);
    m_form.quietTo->setTime(quiet.to);
    // Kept apart from the edit, which can only show the end of the day as 00:00; quietHours uses
    // it to tell 24:00 from midnight.
    m_quietToEndOfDay = quiet.toEndOfDay;
    m_form.quietFrom->setEnabled(quiet.on);
    m_form.quietTo->setEnabled(quiet.on);
    const DailyLimit limit = LessonSettings::readDailyLimit(m_context.settings);
    m_form.limitOn->setChecked(limit.on);
    m_form.limitMinutes->setValue(limit.minutes);
    // Enabled by hand for the same reason as the quiet-hours edits: a toggle to the same state
    // emits nothing.
    m_form.limitMinutes->setEnabled(limit.on);
    m_form.startAtLogin->setChecked(m_autostart.isOn());
    const bool listening = m_context.settings.value(SettingKeys::listeningOn());
    m_form.listenOn->setChecked(listening);
    m_form.listenMinutes->setValue(
        m_context.settings.value(SettingKeys::listenAfterLessonMinutes()));
    m_form.listenMinutes->setEnabled(listening);
    m_form.clipsMegabytes->setValue(m_context.settings.value(SettingKeys::listenClipsMegabytes()));
    // Delete starts disabled until a row is current; Add is disabled when the file already filled
    // every row.
    updateButtons();
}

// Each cell holds an editing widget, which the table owns once set; rowAt later casts the cells
// back by the Column they were put in, so the two must agree on widget type per column.
void LessonsWindow::appendRow(const Lesson& lesson)
{
    QTableWidget* table = m_form.lessonTable;
    const int row = table->rowCount();
    table->insertRow(row);

    auto* on = new QCheckBox;
    on->setChecked(lesson.enabled);
    on->setAccessibleName(QStringLiteral("Lesson switched on"));
    table->setCellWidget(row, On, on);
    table->setCellWidget(row, Days, new DayChoice(lesson.days));

    auto* start = new QTimeEdit(lesson.start);
    start->setDisplayFormat(timeFormat());
    start->setAccessibleName(QStringLiteral("Start"));
    table->setCellWidget(row, Start, start);

    auto* minutes = new QSpinBox;
    minutes->setRange(Lesson::MinMinutes, Lesson::MaxMinutes);
    minutes->setValue(lesson.minutes);
    minutes->setAccessibleName(QStringLiteral("Minutes"));
    table->setCellWidget(row, Minutes, minutes);

    auto* plays = new QComboBox;
    for (int slot = 1; slot <= 8; ++slot) {
        // Slot names are read when the row is made, so a row shows the names as they were then.
        const QString name = m_context.settings.read(SettingKeys::slotName(slot));
        // Each item carries its slot number as data, so findData and rowAt work by number, not by
        // position.
        plays->addItem(QStringLiteral("%1: %2").arg(slot).arg(name), slot);
    }
    // The play-list choice carries Lesson::PlayList as its data, the value fromText gives for
    // "list".
    plays->addItem(QStringLiteral("The play list, in turn"), int(Lesson::PlayList));
    plays->setCurrentIndex(plays->findData(lesson.slot));
    plays->setAccessibleName(QStringLiteral("Plays"));
    table->setCellWidget(row, Plays, plays);

    auto* pause = new QDoubleSpinBox;
    // Shown in seconds though stored in milliseconds: 1000 ms shows as 1.00, and rowAt rounds the
    // value times 1000 back to whole milliseconds.
    pause->setRange(0, Lesson::MaxPauseMs / 1000.0);
    pause->setDecimals(2);
    pause->setSingleStep(0.25);
    pause->setValue(lesson.pauseMs / 1000.0);
    pause->setAccessibleName(QStringLiteral("Pause in seconds"));
    table->setCellWidget(row, Pause, pause);
}

// Reads a row back into a Lesson, the inverse of appendRow.
Lesson LessonsWindow::rowAt(int row) const
{
    const QTableWidget* table = m_form.lessonTable;
    Lesson lesson;
    lesson.enabled = static_cast<QCheckBox*>(table->cellWidget(row, On))->isChecked();
    lesson.days = static_cast<DayChoice*>(table->cellWidget(row, Days))->days();
    const QTime start = static_cast<QTimeEdit*>(table->cellWidget(row, Start))->time();
    // Seconds are dropped so the start matches the to-the-minute form toText writes.
    lesson.start = QTime(start.hour(), start.minute());
    lesson.minutes = static_cast<QSpinBox*>(table->cellWidget(row, Minutes))->value();
    lesson.slot = static_cast<QComboBox*>(table->cellWidget(row, Plays))->currentData().toInt();
    lesson.pauseMs =
        qRound(static_cast<QDoubleSpinBox*>(table->cellWidget(row, Pause))->value() * 1000.0);
    return lesson;
}

QList<Lesson> LessonsWindow::lessons() const
{
    QList<Lesson> list;
    for (int row = 0; row < m_form.lessonTable->rowCount(); ++row)
        list.append(rowAt(row));
    return list;
}

// Example: quiet hours from 22:00 to 24:00 load as to 00:00 with the flag set; left at 00:00 they
// still end at the day's end, and moved to 23:00 the flag is dropped.
QuietHours LessonsWindow::quietHours() const
{
    // The edit shows the end of the day as 00:00; left there, it stays the end
    // of the day, so quiet hours from 00:00 stay the whole day.
    const QTime to = m_form.quietTo->time();
    return {m_form.quietOn->isChecked(), m_form.quietFrom->time(), to,
            m_quietToEndOfDay && to == QTime(0, 0)};
}

DailyLimit LessonsWindow::dailyLimit() const
{
    return {m_form.limitOn->isChecked(), m_form.limitMinutes->value()};
}

void LessonsWindow::updateButtons()
{
    // Adding stops at the last row write can store, so every row in the table is saved.
    m_form.addLesson->setEnabled(m_form.lessonTable->rowCount() < Lesson::MaxRows);
    m_form.deleteLesson->setEnabled(m_form.lessonTable->currentRow() >= 0);
}

// The timetable, quiet hours, daily limit and listening settings go in one batch, so either all
// are written or, on failure, none are and the window stays as it is.
bool LessonsWindow::save()
{
    SettingsBatch batch = LessonTimetable::write(lessons());
    LessonSettings::addTo(batch, quietHours(), dailyLimit());
    batch.set(SettingKeys::listeningOn(), m_form.listenOn->isChecked());
    batch.set(SettingKeys::listenAfterLessonMinutes(), m_form.listenMinutes->value());
    batch.set(SettingKeys::listenClipsMegabytes(), m_form.clipsMegabytes->value());
    if (!m_context.settings.apply(batch)) {
        m_context.dialogs.message(QStringLiteral("Parlavo!"),
                                  QStringLiteral("The lessons could not be saved: the settings "
                                                 "file cannot be written."),
                                  MessageStyle::Critical);
        return false;
    }
    // The skipped rows are gone from the file now, so the note no longer holds.
    m_form.skippedRows->hide();
    // Login start is changed only once the settings are written; its failure still lets save
    // return true, and the box goes back to the entry's real state.
    if (!m_autostart.setOn(m_form.startAtLogin->isChecked())) {
        m_context.dialogs.message(QStringLiteral("Parlavo!"),
                                  QStringLiteral("Parlavo could not change whether it starts "
                                                 "when you log in:\r%1")
                                      .arg(m_autostart.path()),
                                  MessageStyle::Critical);
        m_form.startAtLogin->setChecked(m_autostart.isOn());
    }
    emit saved();
    return true;
}
