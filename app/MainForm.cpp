// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "HelpContext.h"
#include "ParlavoResources.h"
#include "PhraseButton.h"
#include "PictureButton.h"
#include "Screen.h"
#include "TiledBackground.h"
#include "WindowLook.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

namespace {

// A caption and a rectangle in twips (left, top, width, height), which Screen::twipsToPixels turns
// into pixels when the buttons are built.
struct ButtonPlace {
    const char* caption;
    int left, top, width, height;
};

// Entry i is slot i + 1, built as button C(i + 1). Slots 1 to 4 form the left column at 240 twips
// and slots 5 to 8 the right column at 2760, with rows about 600 twips apart. The captions are
// only the starting texts: MainWindow::load replaces each one with the slot's name from the phrase
// library.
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

void MainForm::setupForm(QMainWindow& window, const Screen& screen)
{
    loadParlavoResources();
    buildControls(window, screen);
    buildMenus(window);
}

void MainForm::buildControls(QMainWindow& window, const Screen& screen)
{
    // Every control is parented to this fixed 5130 x 5070 twip client widget, so each control's
    // geometry is measured from the client area's top-left corner and not from the window frame.
    m_client = new TiledBackground(&window);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFixedSize(screen.twipsToPixels(QSize(5130, 5070)));
    m_client->setTopRule(true); // Line1
    window.setCentralWidget(m_client);

    const QFont buttonFont = WindowLook::sansSerif(8.25, true);
    // One index fills both arrays, so m_phraseButtons[i] and m_slotMarks[i] always belong to the
    // same slot i + 1. MainSlotPicker and MainWindow both depend on this pairing when they connect
    // per-slot signals.
    for (int i = 0; i < 8; ++i) {
        const ButtonPlace& place = phraseButtonPlaces[static_cast<std::size_t>(i)];
        auto* button = new PhraseButton(QString::fromLatin1(place.caption), m_client);
        button->setObjectName(QStringLiteral("C%1").arg(i + 1));
        button->setFont(buttonFont);
        button->setGeometry(
            screen.twipsToPixels({place.left, place.top, place.width, place.height}));
        // Keeps the phrase button from taking the default-button role, in which it would react to
        // Enter.
        button->setAutoDefault(false);
        // Topic 10 is the one the MainWindow constructor gives the window itself, and Command1
        // uses it too.
        HelpContext::set(button, 10);
        m_phraseButtons[static_cast<std::size_t>(i)] = button;

        // The mark starts hidden. Only chooser mode shows it, through
        // MainSlotPicker::setSlotMarksShown.
        auto* mark = new PictureButton(m_client);
        mark->setObjectName(QStringLiteral("O%1").arg(i + 1));
        const QPoint markPlace = slotMarkPlaces[static_cast<std::size_t>(i)];
        mark->setGeometry(
            screen.twipsToPixels({markPlace.x(), markPlace.y(), 1575, i == 0 ? 150 : 135}));
        mark->setScaledContents(true);
        HelpContext::set(mark, 40);
        mark->hide();
        m_slotMarks[static_cast<std::size_t>(i)] = mark;
    }

    const QFont labelFont = WindowLook::sansSerif(9.75, true);
    const QFont signFont = WindowLook::sansSerif(13.5, true);
    // Each label is created on m_client and gets the light-yellow look.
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
                       screen.twipsToPixels({1695, 105, 1845, 480}));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4->setWordWrap(true);
    // The run of spaces leaves a gap in Label1's text. L5 is placed on top of that gap at 2715
    // twips and shows the pause value there.
    Label1 = makeLabel("Label1", QStringLiteral("Length of pause is:               Second(s)"),
                       labelFont, screen.twipsToPixels({600, 3240, 4095, 255}));
    // "1.00" is what pauseText gives for the slider's starting value of 1000 ms.
    L5 = makeLabel("L5", QStringLiteral("1.00"), labelFont,
                   screen.twipsToPixels({2715, 3240, 630, 255}));
    // The minus and plus signs sit on either side of the scroll bar, which runs from 585 to 4560
    // twips.
    Label2 = makeLabel("Label2", QStringLiteral("-"), signFont,
                       screen.twipsToPixels({360, 3360, 255, 375}));
    Label3 = makeLabel("Label3", QStringLiteral("+"), signFont,
                       screen.twipsToPixels({4680, 3360, 255, 255}));
    for (QLabel* label : {Label1, L5, Label2, Label3})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Slider1 = new QScrollBar(Qt::Horizontal, m_client);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setGeometry(screen.twipsToPixels({585, 3480, 3975, 255}));
    // The value is in milliseconds, so the range is 0 to 10 seconds. An arrow click moves it 0.25
    // s and a page click 1 s. It starts at 1.00 s, matching L5.
    Slider1->setRange(0, 10000);
    Slider1->setSingleStep(250);
    Slider1->setPageStep(1000);
    Slider1->setValue(1000);
    // Takes the focus when clicked, so that F1 then asks for its own topic.
    Slider1->setFocusPolicy(Qt::StrongFocus);
    HelpContext::set(Slider1, 20);

    Image1 = new PictureButton(m_client);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The resting rectangle is kept so that MainWindow's press effect can shift Stop by 10 twips
    // and then put it back exactly.
    m_image1Rest = screen.twipsToPixels({2040, 4080, 1080, 540});
    Image1->setGeometry(m_image1Rest);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Stop stays disabled until a phrase started by hand plays. MainWindow enables it on
    // RepeatLoop::started with Source::Hand and disables it again on mouseUp.
    Image1->setEnabled(false);

    Command1 = new QPushButton(QStringLiteral("Cancel"), m_client);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Cancel shares Stop's top-left corner at 2040, 4080 and is slightly larger. It is hidden
    // until chooser mode shows it.
    Command1->setGeometry(screen.twipsToPixels({2040, 4080, 1095, 615}));
    Command1->hide();
    HelpContext::set(Command1, 10);
}

void MainForm::buildMenus(QMainWindow& window)
{
    // Each action gets its legacy name as objectName, the same way the controls do.
    const auto addItem = [](QMenu* menu, const char* name, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const auto addBar = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    // The spaces around the menu titles pad out their entries on the menu bar.
    mnuRecord = window.menuBar()->addMenu(QStringLiteral(" Phrase &Options   "));
    mnuRecord->setObjectName(QStringLiteral("mnuRecord"));
    mnu_phrase = addItem(mnuRecord, "mnu_phrase", QStringLiteral("&Record a new phrase"));
    mnu_import = addItem(mnuRecord, "mnu_import", QStringLiteral("&Import a phrase"));
    addBar(mnuRecord, "mnu_bar1");
    mnu_exit = addItem(mnuRecord, "mnu_exit", QStringLiteral("&Exit"));

    mnu_PO = window.menuBar()->addMenu(QStringLiteral("&Program   "));
    mnu_PO->setObjectName(QStringLiteral("mnu_PO"));
    mnu_program = addItem(mnu_PO, "mnu_program", QStringLiteral("&Program play times"));
    // The check mark mirrors the startInProgramme setting. load() reads it and
    // MainWindow::toggleStartupScreen writes it.
    mnu_PPD = addItem(mnu_PO, "mnu_PPD", QStringLiteral("&Make Program Play the Start up Screen"));
    mnu_PPD->setCheckable(true);

    mnu_help = window.menuBar()->addMenu(QStringLiteral("  &Help  "));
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
        // Both the menu and its title action get the topic, so each of them carries topic 30.
        HelpContext::set(menu, 30);
        HelpContext::set(menu->menuAction(), 30);
    }
    for (QAction* action : {mnu_phrase, mnu_import, mnu_exit, mnu_program, mnu_instructions,
                            mnufind, mnuHonH, mnuTT, mnu_about})
        HelpContext::set(action, 30);
}
