// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "AboutBox.h"
#include "AppContext.h"
#include "HelpContext.h"
#include "HelpViewer.h"
#include "MainSlotPicker.h"
#include "ParlavoResources.h"
#include "PauseText.h"
#include "PhraseButton.h"
#include "PhraseSlots.h"
#include "PictureButton.h"
#include "RepeatLoop.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"
#include "SharedState.h"
#include "TiledBackground.h"
#include "TimeSource.h"
#include "Timer.h"
#include "TitleMarquee.h"
#include "WaveAudio.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

namespace {

struct ButtonPlace {
    const char* caption;
    int left, top, width, height;
};

constexpr std::array<ButtonPlace, 8> phraseButtonPlaces = {{
    {"Space one", 240, 840, 2160, 525},
    {"Space two", 240, 1440, 2175, 510},
    {"Space three", 240, 2040, 2175, 495},
    {"Space four", 240, 2640, 2175, 495},
    {"Space five", 2760, 855, 2175, 495},
    {"Space six", 2760, 1440, 2175, 495},
    {"Space seven", 2760, 2040, 2175, 495},
    {"Space eight", 2760, 2640, 2175, 495},
}};

// Slot marks O1 ... O8 on the lower part of their phrase buttons.
constexpr std::array<QPoint, 8> slotMarkPlaces = {{
    {600, 1185},
    {600, 1785},
    {600, 2370},
    {600, 2955},
    {3030, 1185},
    {3000, 1785},
    {3000, 2400},
    {3000, 2970},
}};

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    loadParlavoResources();
    setObjectName(QStringLiteral("Form1"));
    HelpContext::set(this, 10);
    setWindowTitle(QStringLiteral("Parlavo!        Version 3.0"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    Move_Cap = context.time.createTimer(this);
    Move_Cap->setObjectName(QStringLiteral("Move_Cap"));
    m_marqueeStep = context.time.createTimer(this);
    m_loop = new RepeatLoop(context.audio, context.time, context.settings, this);
    m_marquee = new TitleMarquee(*Move_Cap, *m_marqueeStep, this);
    connect(m_marquee, &TitleMarquee::titleChanged, this, &QWidget::setWindowTitle);

    buildControls();
    m_picker = new MainSlotPicker(*this, *m_loop, context.state,
                                  {m_phraseButtons, m_slotMarks, Label4, Command1, Slider1});
    buildMenus();
    load();
}

MainWindow::~MainWindow() = default;

QRect MainWindow::twips(int left, int top, int width, int height) const
{
    const Screen& s = m_context.screen;
    return {s.twipsToPixels(left, top), s.twipsToPixels(QSize(width, height))};
}

void MainWindow::buildControls()
{
    m_client = new TiledBackground(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFixedSize(m_context.screen.twipsToPixels(QSize(5130, 5070)));
    m_client->setTopRule(true); // Line1
    setCentralWidget(m_client);

    const QFont buttonFont = WindowLook::sansSerif(8.25, true);
    for (int i = 0; i < 8; ++i) {
        const ButtonPlace& place = phraseButtonPlaces[static_cast<std::size_t>(i)];
        auto* button = new PhraseButton(QString::fromLatin1(place.caption), m_client);
        button->setObjectName(QStringLiteral("C%1").arg(i + 1));
        button->setFont(buttonFont);
        button->setGeometry(twips(place.left, place.top, place.width, place.height));
        button->setAutoDefault(false);
        HelpContext::set(button, 10);
        const int slot = i + 1;
        connect(button, &QPushButton::clicked, this, [this, slot] { startPhrase(slot); });
        m_phraseButtons[static_cast<std::size_t>(i)] = button;

        auto* mark = new PictureButton(m_client);
        mark->setObjectName(QStringLiteral("O%1").arg(i + 1));
        const QPoint markPlace = slotMarkPlaces[static_cast<std::size_t>(i)];
        mark->setGeometry(twips(markPlace.x(), markPlace.y(), 1575, i == 0 ? 150 : 135));
        mark->setScaledContents(true);
        HelpContext::set(mark, 40);
        mark->hide();
        m_slotMarks[static_cast<std::size_t>(i)] = mark;
    }

    const QFont labelFont = WindowLook::sansSerif(9.75, true);
    const QFont signFont = WindowLook::sansSerif(13.5, true);
    const auto makeLabel = [this](const char* name, const QString& text, const QFont& font,
                                  QRect place) {
        auto* label = new QLabel(text, m_client);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(font);
        label->setGeometry(place);
        WindowLook::makeLightYellow(label);
        return label;
    };
    Label4 = makeLabel("Label4", QStringLiteral("Click any phrase to start playing"), labelFont,
                       twips(1695, 105, 1845, 480));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4->setWordWrap(true);
    Label1 = makeLabel("Label1", QStringLiteral("Length of pause is:               Second(s)"),
                       labelFont, twips(600, 3240, 4095, 255));
    L5 = makeLabel("L5", QStringLiteral("1.00"), labelFont, twips(2715, 3240, 630, 255));
    Label2 = makeLabel("Label2", QStringLiteral("-"), signFont, twips(360, 3360, 255, 375));
    Label3 = makeLabel("Label3", QStringLiteral("+"), signFont, twips(4680, 3360, 255, 255));
    for (QLabel* label : {Label1, L5, Label2, Label3})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Slider1 = new QScrollBar(Qt::Horizontal, m_client);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setGeometry(twips(585, 3480, 3975, 255));
    Slider1->setRange(0, 10000);
    Slider1->setSingleStep(250);
    Slider1->setPageStep(1000);
    Slider1->setValue(1000);
    // Takes the focus when clicked, so that F1 then asks for its own topic.
    Slider1->setFocusPolicy(Qt::StrongFocus);
    HelpContext::set(Slider1, 20);
    connect(Slider1, &QScrollBar::valueChanged, m_loop, &RepeatLoop::setPause);
    connect(m_loop, &RepeatLoop::pauseChanged, this, [this](int pause) {
        Slider1->setValue(pause);
        showPause();
    });

    Image1 = new PictureButton(m_client);
    Image1->setObjectName(QStringLiteral("Image1"));
    m_image1Rest = twips(2040, 4080, 1080, 540);
    Image1->setGeometry(m_image1Rest);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setEnabled(false);
    const QSize press = m_context.screen.twipsToPixels(QSize(10, 10));
    connect(Image1, &PictureButton::mouseDown, this, [this, press] {
        Image1->move(m_image1Rest.topLeft() + QPoint(press.width(), press.height()));
        Image1->setPixmap(WindowLook::picture(QStringLiteral(":/images/108")));
    });
    connect(Image1, &PictureButton::mouseUp, this, [this] {
        Image1->move(m_image1Rest.topLeft());
        Image1->setPixmap(WindowLook::picture(QStringLiteral(":/images/107")));
        Image1->setEnabled(false);
    });
    connect(Image1, &PictureButton::clicked, this,
            [this] { m_loop->release(RepeatLoop::StopReason::User); });

    Command1 = new QPushButton(QStringLiteral("Cancel"), m_client);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(2040, 4080, 1095, 615));
    Command1->hide();
    HelpContext::set(Command1, 10);

    connect(m_loop, &RepeatLoop::started, this, [this](int, RepeatLoop::Source source) {
        if (source != RepeatLoop::Source::Hand)
            return;
        Image1->setEnabled(true);
        unsetCursor();
        showPause();
    });
}

void MainWindow::buildMenus()
{
    const auto addItem = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const auto addBar = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    mnuRecord = menuBar()->addMenu(QStringLiteral(" Phrase &Options   "));
    mnuRecord->setObjectName(QStringLiteral("mnuRecord"));
    mnu_phrase = addItem(mnuRecord, "mnu_phrase", QStringLiteral("&Record a new phrase"));
    mnu_import = addItem(mnuRecord, "mnu_import", QStringLiteral("&Import a phrase"));
    addBar(mnuRecord, "mnu_bar1");
    mnu_exit = addItem(mnuRecord, "mnu_exit", QStringLiteral("&Exit"));

    mnu_PO = menuBar()->addMenu(QStringLiteral("&Program   "));
    mnu_PO->setObjectName(QStringLiteral("mnu_PO"));
    mnu_program = addItem(mnu_PO, "mnu_program", QStringLiteral("&Program play times"));
    mnu_PPD = addItem(mnu_PO, "mnu_PPD", QStringLiteral("&Make Program Play the Start up Screen"));
    mnu_PPD->setCheckable(true);

    mnu_help = menuBar()->addMenu(QStringLiteral("  &Help  "));
    mnu_help->setObjectName(QStringLiteral("mnu_help"));
    mnu_instructions = addItem(mnu_help, "mnu_instructions", QStringLiteral("&Contents"));
    mnufind = addItem(mnu_help, "mnufind", QStringLiteral("&Find Help on..."));
    mnuHonH = addItem(mnu_help, "mnuHonH", QStringLiteral("&Help on Using Help"));
    addBar(mnu_help, "mnubar2");
    mnuTT = addItem(mnu_help, "mnuTT", QStringLiteral("&Training Tips"));
    mnu_product = addItem(mnu_help, "mnu_product", QStringLiteral("&Product Support"));
    addBar(mnu_help, "mnu_bar2");
    mnu_about = addItem(mnu_help, "mnu_about", QStringLiteral("&About"));

    // Menu titles and commands answer F1 with the menus' topic; the start-up
    // switch and Product Support use the window's.
    for (QMenu* menu : {mnuRecord, mnu_PO, mnu_help}) {
        HelpContext::set(menu, 30);
        HelpContext::set(menu->menuAction(), 30);
    }
    for (QAction* action : {mnu_phrase, mnu_import, mnu_exit, mnu_program, mnu_instructions,
                            mnufind, mnuHonH, mnuTT, mnu_about})
        HelpContext::set(action, 30);

    // The windows these commands open live in their own modules, which the
    // start-up wiring hands in; without them each command still does this
    // window's part: the busy frame and taking the player off the repeat.
    for (const bool importMode : {false, true}) {
        connect(importMode ? mnu_import : mnu_phrase, &QAction::triggered, this,
                [this, importMode] {
                    runMenuCommand([this, importMode] {
                        if (!m_picker->openChooser(importMode))
                            suspendPlay();
                    });
                });
    }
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
    const auto helpCommand = [this](QAction* action, HelpCommand command, int context) {
        connect(action, &QAction::triggered, this, [this, command, context] {
            runMenuCommand([this, command, context] {
                suspendPlay();
                m_context.help.show(this, m_context.state.helpFile, command, context);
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
            AboutBox about(m_context, this);
            about.exec();
        });
    });
    connect(mnu_exit, &QAction::triggered, this, &QWidget::close);
    connect(mnu_PPD, &QAction::triggered, this, &MainWindow::toggleStartupScreen);
}

void MainWindow::load()
{
    const Screen& screen = m_context.screen;
    adjustSize();
    setFixedSize(sizeHint());
    m_client->tile(WindowLook::picture(QStringLiteral(":/images/background.png")),
                   screen.twipsToPixels(QSize(765, 750)), QColor(0, 0, 64));
    place();

    setWindowIcon(WindowLook::programIcon());
    Image1->setPixmap(WindowLook::picture(QStringLiteral(":/images/107")));
    const QPixmap slotMark = WindowLook::picture(QStringLiteral(":/images/106"));
    for (PictureButton* mark : m_slotMarks)
        mark->setPixmap(slotMark);

    QStringList shownNames;
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        PhraseButton* button = m_phraseButtons[static_cast<std::size_t>(slot - 1)];
        button->setText(PhraseSlots::name(m_context.settings, slot));
        shownNames << button->text();
    }
    // The start-up has normally filled them already; then nothing is written.
    SettingsBatch missingFiles;
    PhraseSlots::fillMissingFiles(missingFiles, m_context.settings, m_context.programDir,
                                  shownNames);
    m_context.settings.apply(missingFiles);

    mnu_PPD->setChecked(m_context.settings.value(SettingKeys::startInProgramme()));
    m_marquee->start();
}

void MainWindow::place()
{
    move(placeOnScreen(PlacedWindow::Main, m_context.state.screenMode,
                       m_context.screen.sizePixels()));
}

void MainWindow::startPhrase(int slot)
{
    setCursor(Qt::BusyCursor);
    Slider1->setMinimum(0);
    m_loop->setPause(1000);
    // The operation playit: the loop switches off a phrase that repeats.
    m_loop->play(slot, RepeatLoop::Source::Hand);
}

QString MainWindow::phraseCaption(int slot) const
{
    if (slot < 1 || slot > PhraseSlots::Count)
        return {};
    return m_phraseButtons[static_cast<std::size_t>(slot - 1)]->text();
}

void MainWindow::showPause()
{
    L5->setText(pauseText(m_loop->pause()));
}

void MainWindow::MenuStatus()
{
    const bool enabled = m_context.state.menuBusy != 1;
    for (QAction* action : {mnu_phrase, mnu_import, mnu_exit, mnu_program, mnu_instructions,
                            mnufind, mnuHonH, mnu_about})
        action->setEnabled(enabled);
}

PhraseSlotPicker& MainWindow::slotPicker()
{
    return *m_picker;
}

void MainWindow::runMenuCommand(const std::function<void()>& steps)
{
    m_context.state.menuBusy = 1;
    MenuStatus();
    steps();
    m_context.state.menuBusy = 0;
    MenuStatus();
}

void MainWindow::suspendPlay()
{
    m_loop->stop(RepeatLoop::StopReason::MenuCommand);
}

void MainWindow::releasePlay()
{
    m_loop->stop(RepeatLoop::StopReason::MenuCommand);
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
    QCoreApplication::exit(0);
}
