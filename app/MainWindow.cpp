// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "AboutBox.h"
#include "AppContext.h"
#include "EvenLoudness.h"
#include "HelpContext.h"
#include "HelpViewer.h"
#include "MainSlotPicker.h"
#include "PauseText.h"
#include "PhraseButton.h"
#include "PhraseLibrary.h"
#include "PhraseSlots.h"
#include "PictureButton.h"
#include "RepeatLoop.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"
#include "TiledBackground.h"
#include "TimeSource.h"
#include "Timer.h"
#include "TitleMarquee.h"
#include "WaveAudio.h"
#include "WindowFit.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

// The order matters. The loop must exist before the picker and EvenLoudness, which take it by
// reference. setupForm must run before the picker, which copies the control pointers.
// connectControls needs both the controls and the loop, and load() fills in the texts and pictures
// last.
MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    HelpContext::set(this, 10);
    setWindowTitle(QStringLiteral("Parlavo!        Version 3.0"));
    // The title bar keeps its system menu, minimize and close buttons but has no maximize button.
    // Together with setFixedSize in load(), this keeps the window at one size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Both timers come from the time source and are handed to TitleMarquee. The title set above
    // stays until the marquee's titleChanged replaces it.
    Move_Cap = context.time.createTimer(this);
    Move_Cap->setObjectName(QStringLiteral("Move_Cap"));
    m_marqueeStep = context.time.createTimer(this);
    m_loop = new RepeatLoop(context.audio, context.time, context.settings, this);
    m_marquee = new TitleMarquee(*Move_Cap, *m_marqueeStep, this);
    connect(m_marquee, &TitleMarquee::titleChanged, this, &QWidget::setWindowTitle);

    setupForm(*this, context.screen);
    m_picker = new MainSlotPicker(*this, *m_loop,
                                  {m_phraseButtons, m_slotMarks, Label4, Command1, Slider1});
    m_evenLoudness = new EvenLoudness(context, *m_loop, m_phraseButtons, this);
    connectControls();
    load();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectControls()
{
    for (int i = 0; i < 8; ++i) {
        const int slot = i + 1;
        connect(m_phraseButtons[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, slot] { startPhrase(slot); });
    }
    connect(&m_context.phrases, &PhraseLibrary::changed, this, &MainWindow::showPhraseName);
    // The slider and the loop are kept in step in both directions. QScrollBar emits valueChanged
    // only when the value differs, so setting it back from pauseChanged does not feed the same
    // pause into setPause again.
    connect(Slider1, &QScrollBar::valueChanged, m_loop, &RepeatLoop::setPause);
    connect(m_loop, &RepeatLoop::pauseChanged, this, [this](int pause) {
        Slider1->setValue(pause);
        showPause();
    });
    // The 10 x 10 twip press offset is converted to pixels once and captured. Picture 108 shows
    // while Stop is held down and picture 107 at rest.
    const QSize press = m_context.screen.twipsToPixels(QSize(10, 10));
    connect(Image1, &PictureButton::mouseDown, this, [this, press] {
        Image1->move(m_image1Rest.topLeft() + QPoint(press.width(), press.height()));
        Image1->setPixmap(WindowLook::picture(QStringLiteral(":/images/108")));
    });
    connect(Image1, &PictureButton::mouseUp, this, [this] {
        Image1->move(m_image1Rest.topLeft());
        Image1->setPixmap(WindowLook::picture(QStringLiteral(":/images/107")));
        // Releasing the mouse disables Stop, so it stays off until the next phrase started by
        // hand.
        Image1->setEnabled(false);
    });
    connect(Image1, &PictureButton::clicked, this,
            [this] { m_loop->release(RepeatLoop::StopReason::User); });
    // Only a start from a phrase button enables Stop, clears the busy pointer set in startPhrase
    // and refreshes L5. Starts from other sources leave all three as they are.
    connect(m_loop, &RepeatLoop::started, this, [this](int, RepeatLoop::Source source) {
        if (source != RepeatLoop::Source::Hand)
            return;
        Image1->setEnabled(true);
        unsetCursor();
        showPause();
    });
    connectMenus();
}

void MainWindow::connectMenus()
{
    // The windows these commands open live in their own modules, which the
    // start-up wiring hands in; without them each command still does this
    // window's part: the busy frame and taking the player off the repeat.
    for (const ChooserPurpose purpose : {ChooserPurpose::Record, ChooserPurpose::Import}) {
        // One loop connects both commands. The purpose picks the action and is passed on to the
        // chooser.
        connect(purpose == ChooserPurpose::Import ? mnu_import : mnu_phrase, &QAction::triggered,
                this, [this, purpose] {
                    runMenuCommand([this, purpose] {
                        if (!m_picker->openChooser(purpose))
                            suspendPlay();
                    });
                });
    }
    // With no opener set, the pointer is restored at once and the window stays shown. With an
    // opener, the window hides after opening it and the busy pointer remains.
    connect(mnu_program, &QAction::triggered, this, [this] {
        runMenuCommand([this] {
            // The hourglass stays until the programming window goes back.
            setCursor(Qt::BusyCursor);
            releasePlay();
            if (m_openProgramme) {
                m_openProgramme();
                hide();
            } else {
                unsetCursor();
            }
        });
    });
    // Training Tips and Product Support open context topics 110 and 130. The other three help
    // commands pass 0 along with their own command.
    const auto helpCommand = [this](QAction* action, HelpCommand command, int context) {
        connect(action, &QAction::triggered, this, [this, command, context] {
            runMenuCommand([this, command, context] {
                suspendPlay();
                m_context.help.show(this, m_context.helpFile, command, context);
            });
        });
    };
    helpCommand(mnu_instructions, HelpCommand::Contents, 0);
    helpCommand(mnufind, HelpCommand::Index, 0);
    helpCommand(mnuHonH, HelpCommand::HelpOnHelp, 0);
    helpCommand(mnuTT, HelpCommand::Context, 110);
    helpCommand(mnu_product, HelpCommand::Context, 130);
    connect(mnu_about, &QAction::triggered, this, [this] {
        runMenuCommand([this] {
            suspendPlay();
            // The About box is modal, so exec() blocks inside runMenuCommand and the menus stay
            // busy until the box closes.
            AboutBox about(m_context, this);
            about.exec();
        });
    });
    // Exit does not go through runMenuCommand. Closing the window reaches closeEvent, which
    // releases the loop.
    connect(mnu_exit, &QAction::triggered, this, &QWidget::close);
    connect(mnu_PPD, &QAction::triggered, this, &MainWindow::toggleStartupScreen);
}

void MainWindow::load()
{
    const Screen& screen = m_context.screen;
    // The window is locked to its content size, the client area plus the menu bar. place() runs
    // only after that, so the fit uses the final size.
    adjustSize();
    setFixedSize(sizeHint());
    // The background is tiled in 765 x 750 twip tiles, with dark blue (0, 0, 64) as the fill
    // colour.
    m_client->tile(WindowLook::picture(QStringLiteral(":/images/background.png")),
                   screen.twipsToPixels(QSize(765, 750)), QColor(0, 0, 64));
    place();

    setWindowIcon(WindowLook::programIcon());
    Image1->setPixmap(WindowLook::picture(QStringLiteral(":/images/107")));
    const QPixmap slotMark = WindowLook::picture(QStringLiteral(":/images/106"));
    for (PictureButton* mark : m_slotMarks)
        mark->setPixmap(slotMark);

    QStringList shownNames;
    // shownNames holds the names in slot order: entry 0 is slot 1.
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        showPhraseName(slot);
        shownNames << m_context.phrases.name(slot);
    }
    // The start-up has normally filled them already; then nothing is written.
    SettingsBatch missingFiles;
    PhraseSlots::fillMissingFiles(missingFiles, m_context.settings, m_context.programDir,
                                  shownNames);
    // The batch collects the writes for missing files, and apply() writes them to the settings in
    // one go.
    m_context.settings.apply(missingFiles);

    mnu_PPD->setChecked(m_context.settings.value(SettingKeys::startInProgramme()));
    m_marquee->start();
}

void MainWindow::place()
{
    WindowFit::fit(
        *this, m_context.screen,
        placeOnScreen(PlacedWindow::Main, m_context.screenMode, m_context.screen.sizePixels()));
}

void MainWindow::startPhrase(int slot)
{
    // When no check is set, a phrase button always plays.
    if (m_mayPlayByHand && !m_mayPlayByHand())
        return;
    // The busy pointer is cleared when the loop reports a start with Source::Hand.
    setCursor(Qt::BusyCursor);
    Slider1->setMinimum(0);
    // Each start by hand resets the pause to 1000 ms (1.00 s) before playing.
    m_loop->setPause(1000);
    // The operation playit: the loop switches off a phrase that repeats.
    m_loop->play(slot, RepeatLoop::Source::Hand);
}

QAction* MainWindow::addProgrammeCommand(const QString& name, const QString& text,
                                         std::function<void()> run)
{
    // A separator is added only before the first added command.
    if (m_addedCommands.isEmpty())
        mnu_PO->addSeparator();
    QAction* action = mnu_PO->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, std::move(run));
    m_addedCommands.append(action);
    // A new command is brought into line with the current state at once, so one added while the
    // menus are busy starts out disabled.
    MenuStatus();
    return action;
}

void MainWindow::setRestingPrompt(const QString& prompt)
{
    m_picker->setRestingPrompt(prompt);
}

void MainWindow::showPhraseName(int slot)
{
    m_phraseButtons[static_cast<std::size_t>(slot - 1)]->setText(m_context.phrases.name(slot));
}

void MainWindow::showPause()
{
    L5->setText(pauseText(m_loop->pause()));
}

void MainWindow::MenuStatus()
{
    const bool enabled = m_menuState != MenuState::Busy;
    // mnu_PPD and mnu_product are not in this list, so they stay enabled while a command runs.
    for (QAction* action : {mnu_phrase, mnu_import, mnu_exit, mnu_program, mnu_instructions,
                            mnufind, mnuHonH, mnu_about})
        action->setEnabled(enabled);
    for (QAction* action : m_addedCommands)
        action->setEnabled(enabled);
}

void MainWindow::setMenuState(MenuState state)
{
    m_menuState = state;
    MenuStatus();
}

PhraseSlotPicker& MainWindow::slotPicker()
{
    return *m_picker;
}

// The steps run synchronously. A modal dialog inside them keeps the menus off until it returns,
// while a window that opens without blocking frees the menus straight away.
void MainWindow::runMenuCommand(const std::function<void()>& steps)
{
    setMenuState(MenuState::Busy);
    steps();
    setMenuState(MenuState::Free);
}

void MainWindow::suspendPlay()
{
    m_loop->stop(RepeatLoop::StopReason::MenuCommand);
}

void MainWindow::releasePlay()
{
    m_loop->stop(RepeatLoop::StopReason::MenuCommand);
    // Unlike suspendPlay, which only stops, this stops the loop and then releases it.
    m_loop->release(RepeatLoop::StopReason::MenuCommand);
}

void MainWindow::toggleStartupScreen()
{
    // The action has already flipped its mark; what was set before decides.
    const bool wasSet = !mnu_PPD->isChecked();
    m_context.settings.setValue(SettingKeys::startInProgramme(), !wasSet);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_loop->release(RepeatLoop::StopReason::Quit);
    event->accept();
    // Exiting the event loop ends the program whenever this window closes, even if other windows
    // are still open.
    QCoreApplication::exit(0);
}
