// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammingWindow.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "PauseText.h"
#include "PhraseLibrary.h"
#include "PhraseSlots.h"
#include "PlayList.h"
#include "ProgrammeEditor.h"
#include "ProgrammingForm.h"
#include "QuickTipsAttachment.h"
#include "RepeatLoop.h"
#include "ScheduleRunner.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "StoredProgramme.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WindowAccessibility.h"
#include "WindowFit.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace {
// Builds the window in which a programme is set up and played. The scroll bars feed a
// ProgrammeEditor, the PlayList is mirrored into List2, and a ScheduleRunner plays through the
// main window's repeat loop. Construction creates the parts, installs event filters and wires
// signals, and only then loads stored values, so that those loads reach List2 and the bars. Editor
// changes come back through barsChanged, and Play and Stop lock and unlock the programme controls.
// Closing hands control back to the main window, and WA_DeleteOnClose then destroys this window.
const QString Title = QStringLiteral("Programming - Parlavo!");
// The two lines are joined by a CR (13), and the text goes to the dialog as it is, not through
// shown().
const QString EmptyListMessage = QStringLiteral("You must add phrases to to your play list") +
                                 QChar(13) + QStringLiteral("before you can play anything!");

// Labels show a CR as a line break.
QString shown(QString text)
{
    // The change is made to the copy taken by value, so a text such as "a", CR, "b" comes back as
    // "a", LF, "b" and the caller's string is untouched.
    return text.replace(QChar(13), QChar(10));
}

} // namespace

// CustomizeWindowHint turns off the default decorations, so the window has only the hints listed:
// a title, a system menu, minimize and close, and no maximize button.
ProgrammingWindow::ProgrammingWindow(AppContext& context, MainWindow& mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_context(context), m_main(mainWindow)
{
    reportPlainWindowsAsFrames();
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(Title);
    // Closing deletes the window, so the pointer that open() returns must not be kept past the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    m_form = std::make_unique<ProgrammingForm>(*this, context.screen);

    // The list is created before the editor and the runner because both take a reference to it,
    // and all three are QObject children that are deleted with the window.
    m_list = new PlayList(this);
    m_editor = new ProgrammeEditor(*m_list, context.settings, this);
    m_runner =
        new ScheduleRunner(context.settings, context.time, mainWindow.repeatLoop(), *m_list, this);
    // HT2 times out the editor's warning, and HT times out the help text.
    HT2 = context.time.createTimer(this);
    HT2->setObjectName(QStringLiteral("HT2"));
    HT = context.time.createTimer(this);
    HT->setObjectName(QStringLiteral("HT"));

    // The filters and connections must exist before load(), because the list replacement in load()
    // fills List2 only through the replaced signal.
    watchControls();
    connectRules();

    load();
}

ProgrammingWindow::~ProgrammingWindow() = default;

// The window has no parent and is shown before the main window is hidden.
ProgrammingWindow* ProgrammingWindow::open(AppContext& context, MainWindow& mainWindow)
{
    auto* window = new ProgrammingWindow(context, mainWindow);
    window->show();
    mainWindow.hide();
    return window;
}

void ProgrammingWindow::watchControls()
{
    // Focus on a bar tells the editor which bar is active. A list takes its mouse events on its
    // viewport, so the filter goes there rather than on the list.
    for (QScrollBar* b : {m_form->play_amt, m_form->silence_amt, m_form->cycle_val})
        b->installEventFilter(this);
    m_form->hlp2->installEventFilter(this);
    m_form->Hlp->installEventFilter(this);
    m_form->List1->viewport()->installEventFilter(this);
    m_form->List2->viewport()->installEventFilter(this);
}

void ProgrammingWindow::connectRules()
{
    // Each bar change goes through the editor's rules, which may adjust the values and emit
    // barsChanged to write them back.
    connect(m_form->play_amt, &QScrollBar::valueChanged, m_editor, &ProgrammeEditor::setPlay);
    connect(m_form->silence_amt, &QScrollBar::valueChanged, m_editor, &ProgrammeEditor::setSilence);
    connect(m_form->cycle_val, &QScrollBar::valueChanged, m_editor, &ProgrammeEditor::setCycles);
    connect(m_editor, &ProgrammeEditor::barsChanged, this, &ProgrammingWindow::syncBars);
    connect(m_editor, &ProgrammeEditor::warningShown, this, &ProgrammingWindow::showWarning);
    connect(m_editor, &ProgrammeEditor::warningHidden, this, &ProgrammingWindow::hideWarning);
    connect(m_editor, &ProgrammeEditor::playListTrimmed, this, [this] {
        // The box takes the mouse release away from a bar whose arrow is held
        // down, and the bar would go on stepping under the box.
        for (QScrollBar* bar : {m_form->play_amt, m_form->silence_amt, m_form->cycle_val}) {
            // The release is made at the bar's own origin, with the left button released and no
            // button held.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), bar->mapToGlobal(QPointF()),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &release);
        }
        // The bars are released first so that none keeps stepping while the message is open.
        m_context.dialogs.message(Title, ProgrammeEditor::TrimMessage, MessageStyle::Critical);
    });
    // The warning is hidden through the editor so that its state stays in step; its warningHidden
    // then reaches hideWarning here.
    connect(HT2, &Timer::tick, this, [this] { m_editor->hideWarning(); });
    connect(HT, &Timer::tick, this, &ProgrammingWindow::hideHelp);

    // Every pause change goes at once to the repeat loop, to Label22 and to the store.
    connect(m_form->HScroll1, &QScrollBar::valueChanged, this, &ProgrammingWindow::onPauseChanged);

    // List2 must keep the same indices as the PlayList, because removal deletes the item at the
    // index the list reports; takeItem hands the item back, so it is deleted here.
    connect(m_list, &PlayList::appended, this,
            [this](const QString& entry) { m_form->List2->addItem(entry); });
    connect(m_list, &PlayList::removed, this,
            [this](int index) { delete m_form->List2->takeItem(index); });
    connect(m_list, &PlayList::replaced, this, [this] {
        m_form->List2->clear();
        m_form->List2->addItems(m_list->entries());
    });

    connect(m_form->Command3, &QPushButton::clicked, this, &ProgrammingWindow::add);
    connect(m_form->Command4, &QPushButton::clicked, this, &ProgrammingWindow::remove);
    connect(m_form->Command1, &QPushButton::clicked, this, &ProgrammingWindow::play);
    connect(m_form->Command5, &QPushButton::clicked, this, &ProgrammingWindow::stop);
    connect(m_form->Command2, &QPushButton::clicked, this, &QWidget::close);

    // adjustSize resizes the label to fit the new text.
    connect(m_runner, &ScheduleRunner::statusChanged, this, [this](const QString& text) {
        m_form->status->setText(shown(text));
        m_form->status->adjustSize();
    });
    connect(m_runner, &ScheduleRunner::phaseStarted, this, &ProgrammingWindow::showPauseText);
    connect(m_runner, &ScheduleRunner::finished, this, &ProgrammingWindow::onFinished);
}

// Load order matters: List1 row r holds slot r+1, which add() relies on. The cycle value must be
// restored before the entries are read, because that value is passed to readBorneEntries.
void ProgrammingWindow::load()
{
    setWindowIcon(WindowLook::programIcon());
    place();

    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        m_form->List1->addItem(m_context.phrases.name(slot));

    const StoredProgramme::Times times = StoredProgramme::readTimes(m_context.settings);
    m_editor->restorePlay(times.play);
    m_editor->restoreSilence(times.silence);
    m_editor->restoreCycles(times.cycles);
    // The tips restore their switch from the store; its click handling runs.
    QuickTipsAttachment* tips = QuickTipsAttachment::attach(*m_form, m_context);
    connect(this, &ProgrammingWindow::aboutToPlay, &tips->tips(), &QuickTips::clearTip);
    m_list->replace(
        StoredProgramme::readBorneEntries(m_context.settings, m_editor->cycles().value));

    // After the restores, syncBars shows the final values and hideWarning clears any warning, so
    // the window opens without one.
    m_editor->raisePlayMinimum();
    syncBars();
    m_editor->hideWarning();

    // If the store says to start in the programme, playing begins at once.
    if (m_context.settings.value(SettingKeys::startInProgramme())) {
        play();
        m_form->Command5->setEnabled(true);
    }
}

void ProgrammingWindow::place()
{
    WindowFit::fit(*this, m_context.screen,
                   placeOnScreen(PlacedWindow::Programming, m_context.screenMode,
                                 m_context.screen.sizePixels()));
}

void ProgrammingWindow::syncBars()
{
    // QSignalBlocker keeps setRange and setValue from emitting valueChanged, which would feed the
    // values back into the editor's setters. The range is set before the value so that the value
    // is not clamped to the old range.
    const auto sync = [](QScrollBar* bar, const ProgrammeEditor::Bar& rule) {
        const QSignalBlocker blocker(bar);
        bar->setRange(rule.minimum, rule.maximum);
        bar->setValue(rule.value);
    };
    sync(m_form->play_amt, m_editor->play());
    sync(m_form->silence_amt, m_editor->silence());
    sync(m_form->cycle_val, m_editor->cycles());
    const int p = m_editor->play().value;
    const int s = m_editor->silence().value;
    m_form->HR1->setText(QString::number(ProgrammeEditor::hours(p)));
    m_form->Min1->setText(QString::number(ProgrammeEditor::minutesPastHour(p)));
    m_form->HR2->setText(QString::number(ProgrammeEditor::hours(s)));
    m_form->Min2->setText(QString::number(ProgrammeEditor::minutesPastHour(s)));
    m_form->cycle_cap->setText(QString::number(m_editor->cycleCap()));
}

// This runs for every change of HScroll1, whether made by the user or by the setValue call in
// play().
void ProgrammingWindow::onPauseChanged(int pause)
{
    m_main.repeatLoop().setPause(pause);
    m_form->Label22->setText(pauseText(pause));
    m_context.settings.setValue(SettingKeys::programmePause(), pause);
}

void ProgrammingWindow::showPauseText()
{
    m_form->Label22->setText(pauseText(m_main.repeatLoop().pause()));
}

// hlp2 takes Label50's place for 20 seconds, unless it is clicked away first.
void ProgrammingWindow::showWarning(const QString& text)
{
    m_form->hlp2->setText(text);
    m_form->hlp2->show();
    m_form->Label50->hide();
    HT2->setInterval(20000ms);
    HT2->setEnabled(true);
}

void ProgrammingWindow::hideWarning()
{
    HT2->setEnabled(false);
    m_form->hlp2->hide();
    m_form->Label50->show();
}

// Label25 and Label46 give way to Hlp for 6 seconds.
void ProgrammingWindow::showHelp(const QString& text)
{
    m_form->Label25->hide();
    m_form->Label46->hide();
    m_form->Hlp->setText(text);
    m_form->Hlp->show();
    HT->setInterval(6000ms);
    HT->setEnabled(true);
}

void ProgrammingWindow::hideHelp()
{
    m_form->Hlp->hide();
    HT->setEnabled(false);
    m_form->Label25->show();
    m_form->Label46->show();
}

// A slot is passed only when List1's current item is also selected, so row 0 gives slot 1.
// Otherwise the editor gets no slot, and any result other than Added is shown as help.
void ProgrammingWindow::add()
{
    hideHelp();
    std::optional<int> slot;
    if (m_form->List1->currentItem() && m_form->List1->currentItem()->isSelected())
        slot = m_form->List1->currentRow() + 1;
    const auto result = m_editor->add(slot);
    if (result != ProgrammeEditor::AddResult::Added)
        showHelp(ProgrammeEditor::message(result));
}

// The editor is told whether List2 has a current row, and which rows are selected. An empty
// message shows no help. Clearing the current row afterwards means the next removal needs a fresh
// choice.
void ProgrammingWindow::remove()
{
    hideHelp();
    QList<int> rows;
    for (const QModelIndex& index : m_form->List2->selectionModel()->selectedRows())
        rows.append(index.row());
    const auto result = m_editor->remove(m_form->List2->currentRow() >= 0, rows);
    const QString text = ProgrammeEditor::message(result);
    if (!text.isEmpty())
        showHelp(text);
    m_form->List2->setCurrentRow(-1);
}

// Stop (Command5), Command2 and HScroll1 are not in this list, so they stay as they are while a
// programme plays.
void ProgrammingWindow::setProgrammeControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_form->play_amt, m_form->Image1, m_form->silence_amt, m_form->Image2,
             m_form->cycle_val, m_form->Image3, m_form->Command1, m_form->Command3,
             m_form->Command4, m_form->List1, m_form->List2})
        control->setEnabled(enabled);
}

void ProgrammingWindow::showStatus(bool visible)
{
    m_form->Label26->setVisible(visible);
    m_form->Label45->setVisible(visible);
    m_form->status->setVisible(visible);
}

// Stop is enabled and aboutToPlay is emitted even when the list is empty. In that case the message
// is shown and the controls stay unlocked.
void ProgrammingWindow::play()
{
    m_form->Command5->setEnabled(true);
    emit aboutToPlay();
    if (m_list->isEmpty()) {
        m_context.dialogs.message(Title, EmptyListMessage, MessageStyle::Critical);
        return;
    }
    RepeatLoop& loop = m_main.repeatLoop();
    loop.setPause(m_form->HScroll1->value());
    showPauseText();
    showStatus(true);
    setProgrammeControlsEnabled(false);

    // A stored pause that is no number leaves the pause as it is.
    if (const std::optional<int> stored = m_context.settings.value(SettingKeys::programmePause()))
        m_form->HScroll1->setValue(*stored);
    // setValue emits valueChanged only when the value changes, so the pause is set again here so
    // that the loop always gets the bar's value.
    loop.setPause(m_form->HScroll1->value());
    showPauseText();

    // The runner gets the play value, the silence value and the cycle cap.
    m_runner->start({m_editor->play().value, m_editor->silence().value, m_editor->cycleCap()});
}

void ProgrammingWindow::stop()
{
    // Stop locks its own button, hides the status and unlocks the controls before the runner is
    // told the cycle cap.
    m_form->Command5->setEnabled(false);
    showStatus(false);
    setProgrammeControlsEnabled(true);
    m_runner->stop(m_editor->cycleCap());
}

void ProgrammingWindow::onFinished()
{
    // The pause bar stays off, and its text "1", until the window opens again.
    m_form->HScroll1->setEnabled(false);
    m_form->Label22->setText(QStringLiteral("1"));
    showStatus(false);
    setProgrammeControlsEnabled(true);
}

// The runner is told to leave and both timers are stopped before the main window returns.
// Accepting the event lets WA_DeleteOnClose destroy this window.
void ProgrammingWindow::closeEvent(QCloseEvent* event)
{
    m_runner->leave();
    HT->setEnabled(false);
    HT2->setEnabled(false);
    m_main.unsetCursor();
    m_main.show();
    event->accept();
}

// Every event is passed on to the base filter, so the watched widgets still get their events.
bool ProgrammingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_form->play_amt)
            m_editor->focusPlay();
        else if (watched == m_form->silence_amt)
            m_editor->focusSilence();
        else if (watched == m_form->cycle_val)
            m_editor->focusCycles();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A click on the warning hides it through the editor, and a click on the help box or on
        // either list hides the help.
        if (watched == m_form->hlp2)
            m_editor->hideWarning();
        else if (watched == m_form->Hlp || watched == m_form->List1->viewport() ||
                 watched == m_form->List2->viewport())
            hideHelp();
    }
    return QWidget::eventFilter(watched, event);
}
