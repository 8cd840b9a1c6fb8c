// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammingForm.h"

#include "ParlavoResources.h"
#include "Screen.h"
#include "ShadowedCaption.h"
#include "TiledBackground.h"
#include "WindowLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {
// One text for both Label7 and Label50, which together draw it over a shadow.
const QString CycleExplanation =
    QStringLiteral("Zero cycles mean that one phrase will be played once.  One cycle means that "
                   "up to two phrases will be played twice and so on... ");

// Both Window and Base are set, so labels and text edits alike fill with the colour. Auto-fill is
// needed for a QLabel to paint its background at all.
void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Only the text colour changes; the background and fill stay as they were.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A caption over its shadow, both behind every control and letting the
// pointer through to what lies below.
ShadowedCaption caption(QWidget* parent, const Screen& screen, const QString& name,
                        const QString& text, int left, int top, int shadowRight = 20,
                        int shadowDown = 15)
{
    const ShadowedCaption made =
        ShadowedCaption::make(parent, screen, text, WindowLook::sansSerif(8.25, true),
                              QPoint(left, top), QPoint(shadowRight, shadowDown));
    // The caption takes the given name and the shadow takes the name plus "Shadow". buildCaptions
    // later renames some shadows to their legacy names.
    made.shadow->setObjectName(name + QStringLiteral("Shadow"));
    made.caption->setObjectName(name);
    for (QLabel* label : {made.shadow, made.caption}) {
        // Clicks pass through both labels to the hot zones and controls around them, and lowering
        // puts both beneath the controls already on the client.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->lower();
    }
    return made;
}
} // namespace

ProgrammingForm::ProgrammingForm(QWidget& window, const Screen& screen) : window(window)
{
    // The resources are loaded before any picture below is read from them.
    loadParlavoResources();
    // The size, like every place below, is given in twips and converted through the Screen.
    window.setFixedSize(screen.twipsToPixels(QSize(9090, 6240)));
    // Controls must exist before the captions, because buildCaptions stacks labels against hlp2,
    // status, Hlp and TipText.
    buildControls(screen);
    buildCaptions(screen);

    client->tile(WindowLook::picture(QStringLiteral(":/images/programme-background.png")),
                 screen.twipsToPixels(QSize(2135, 2160)), QColor(0, 0, 64));
    Label7->setText(CycleExplanation);
    Label50->setText(CycleExplanation);
    // Each hot zone is a little wider than its bar. Image1 spans 345 to 4830 twips across, while
    // play_amt spans 360 to 4815.
    Image1->setGeometry(screen.twipsToPixels({345, 705, 4485, 285}));
    Image2->setGeometry(screen.twipsToPixels({345, 1665, 4485, 285}));
    Image3->setGeometry(screen.twipsToPixels({5985, 2265, 2565, 285}));
    Image4->setGeometry(screen.twipsToPixels({5985, 3345, 2565, 285}));
}

void ProgrammingForm::buildControls(const Screen& screen)
{
    client = new TiledBackground(&window);
    client->setObjectName(QStringLiteral("client"));
    // The client covers the whole window, whose size was fixed before this call.
    client->setGeometry(window.rect());
    setTextColour(client, Qt::white);

    // The hot zones lie under the bars: a bar keeps its clicks, the zone
    // sees the pointer around it.
    const auto hotZone = [this](const char* name) {
        auto* zone = new QWidget(client);
        zone->setObjectName(QString::fromLatin1(name));
        // Mouse tracking lets the zone receive pointer moves without a button held down.
        zone->setMouseTracking(true);
        return zone;
    };
    // The zones are created before the bars, so the later-created bars stack above them.
    Image1 = hotZone("Image1");
    Image2 = hotZone("Image2");
    Image3 = hotZone("Image3");
    Image4 = hotZone("Image4");

    const auto bar = [this, &screen](const char* name, QRect place, int minimum, int maximum,
                                     int small, int large) {
        auto* b = new QScrollBar(Qt::Horizontal, client);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(screen.twipsToPixels(place));
        // These ranges match the editor's starting bars: play 0 to 719, silence 1 to 1440 and
        // cycles 0 to 100.
        b->setRange(minimum, maximum);
        b->setSingleStep(small);
        b->setPageStep(large);
        // A drag changes the value once, when the thumb is let go.
        b->setTracking(false);
        // The bars take focus by tab and by click alike.
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    play_amt = bar("play_amt", {360, 690, 4455, 285}, 0, 719, 1, 30);
    silence_amt = bar("silence_amt", {360, 1680, 4455, 255}, 1, 1440, 1, 30);
    cycle_val = bar("cycle_val", {6000, 2280, 2535, 255}, 0, 100, 1, 1);
    // The pause bar's starting value of 1000 goes with Label22's starting text "1".
    HScroll1 = bar("HScroll1", {6045, 3360, 2535, 255}, 0, 10000, 250, 1000);
    HScroll1->setValue(1000);

    const QFont bold825 = WindowLook::sansSerif(8.25, true);
    const QFont bold975 = WindowLook::sansSerif(9.75, true);
    const auto box = [this, &screen](const char* name, const QString& text, QRect place) {
        auto* label = new QLabel(text, client);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(screen.twipsToPixels(place));
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        // The boxes take the application's Base colour, the usual text-field colour, over the
        // tiled background.
        setBackground(label, QApplication::palette().color(QPalette::Base));
        return label;
    };
    HR1 = box("HR1", QStringLiteral("0"), {3240, 360, 615, 255});
    Min1 = box("Min1", QStringLiteral("0"), {4080, 360, 615, 255});
    HR2 = box("HR2", QStringLiteral("0"), {3240, 1320, 615, 255});
    Min2 = box("Min2", QStringLiteral("0"), {4080, 1320, 615, 255});
    cycle_cap = box("cycle_cap", QStringLiteral("0"), {7440, 1920, 615, 255});
    Label22 = box("Label22", QStringLiteral("1"), {7470, 3000, 495, 255});

    List1 = new QListWidget(client);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(screen.twipsToPixels({360, 2400, 3255, 1425}));
    // The phrase list allows one selection, since add() takes a single slot; the play list allows
    // several rows for remove().
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List2 = new QListWidget(client);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setGeometry(screen.twipsToPixels({360, 4440, 3255, 1230}));
    List2->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const auto button = [this, &screen](const char* name, const QString& text, QRect place,
                                        const QFont& font) {
        auto* b = new QPushButton(text, client);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(screen.twipsToPixels(place));
        b->setFont(font);
        // No button becomes the default when it gets focus.
        b->setAutoDefault(false);
        return b;
    };
    const QFont plain = WindowLook::sansSerif(8.25, false);
    Command3 = button("Command3", QStringLiteral("Add"), {3840, 2880, 855, 495}, plain);
    Command4 = button("Command4", QStringLiteral("Delete"), {3840, 4800, 855, 495}, plain);
    Command1 = button("Command1", QStringLiteral("Play"), {5760, 5160, 1215, 495}, bold975);
    Command2 = button("Command2", QStringLiteral("Cancel"), {7440, 5160, 1095, 495}, bold975);
    Command5 = button("Command5", QStringLiteral("Stop"), {6720, 5760, 975, 375}, bold825);
    // Stop starts disabled.
    Command5->setEnabled(false);

    status = new QLabel(QStringLiteral("Waiting..."), client);
    status->setObjectName(QStringLiteral("status"));
    status->move(screen.twipsToPixels(3120, 3840));
    status->setFrameStyle(QFrame::Box | QFrame::Plain);
    status->setFont(bold825);
    status->setMargin(2);
    setBackground(status, QColor(192, 255, 192));
    // The label is sized to its text after the font and margin are set, since only a position is
    // given.
    status->adjustSize();
    status->hide();

    hlp2 = new QLabel(client);
    hlp2->setObjectName(QStringLiteral("hlp2"));
    hlp2->setGeometry(screen.twipsToPixels({5640, 120, 3375, 1695}));
    hlp2->setFrameStyle(QFrame::Box | QFrame::Plain);
    hlp2->setWordWrap(true);
    hlp2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hlp2->setMargin(3);
    hlp2->setFont(bold825);
    setBackground(hlp2, QColor(255, 192, 192));
    hlp2->hide();

    Hlp = new QLabel(client);
    Hlp->setObjectName(QStringLiteral("Hlp"));
    Hlp->setGeometry(screen.twipsToPixels({0, 3840, 4935, 495}));
    Hlp->setFrameStyle(QFrame::Box | QFrame::Plain);
    Hlp->setWordWrap(true);
    // Plain text, so help strings are never read as rich text.
    Hlp->setTextFormat(Qt::PlainText);
    Hlp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Hlp->setMargin(2);
    Hlp->setFont(bold825);
    setBackground(Hlp, QColor(255, 255, 192));
    Hlp->hide();

    Check1 = new QCheckBox(client);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(screen.twipsToPixels({600, 5925, 210, 195}));

    // The tip box starts with the text "Text1" and gets no geometry here.
    TipText = new QPlainTextEdit(QStringLiteral("Text1"), client);
    TipText->setObjectName(QStringLiteral("TipText"));
    styleTipBox();
}

// Light yellow, framed, without scroll bars, in a small face with thin
// margins: the box is exactly as wide as its row says, and a one-line tip
// stays on its line.
void ProgrammingForm::styleTipBox()
{
    // Read-only, with the arrow cursor set on both the viewport and the widget, because the
    // viewport has its own cursor.
    TipText->setReadOnly(true);
    TipText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TipText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TipText->viewport()->setCursor(Qt::ArrowCursor);
    TipText->setCursor(Qt::ArrowCursor);
    setBackground(TipText, QColor(255, 255, 192));
    TipText->setFont(WindowLook::sansSerif(7.5, false));
    TipText->setFrameShape(QFrame::Box);
    TipText->setLineWidth(1);
    // A one-unit document margin keeps the text close to the frame.
    TipText->document()->setDocumentMargin(1);
    TipText->hide();
}

void ProgrammingForm::buildCaptions(const Screen& screen)
{
    // Every caption goes on the client, with a default shadow offset of 20 right and 15 down.
    const auto add = [this, &screen](const char* name, const QString& text, int left, int top,
                                     int shadowRight = 20, int shadowDown = 15) {
        return caption(client, screen, QString::fromLatin1(name), text, left, top, shadowRight,
                       shadowDown);
    };
    add("playCaption", QStringLiteral("Amount of time to play a phrase:"), 360, 420);
    add("silenceCaption", QStringLiteral("Amount of time to have silence:"), 360, 1380);
    add("hours1Caption", QStringLiteral("Hours"), 3270, 120);
    add("minutes1Caption", QStringLiteral("Minutes"), 4080, 120);
    add("hours2Caption", QStringLiteral("Hours"), 3270, 1080);
    add("minutes2Caption", QStringLiteral("Minutes"), 4080, 1080);
    add("chooseCaption", QStringLiteral("Choose a phrase to add to the play list."), 360, 2160);
    add("repeatCaption", QStringLiteral("Repeat the cycle:"), 6000, 1950);
    add("timesCaption", QStringLiteral("times."), 8160, 1950);
    add("pauseCaption", QStringLiteral("Length of pause is:"), 5700, 3030);
    add("secondsCaption", QStringLiteral("Second(s)"), 8040, 3030);
    add("beginCaption", QStringLiteral("Begin cycle"), 5880, 4920);
    add("backCaption", QStringLiteral("Back to manual"), 7380, 4920);

    // The named pairs: white caption over its black shadow.
    const ShadowedCaption playList =
        add("Label46", QStringLiteral("This is your cycle Play List: "), 360, 4110);
    // The pair's legacy names: the caption keeps Label46, and its shadow is renamed from
    // "Label46Shadow" to Label25.
    Label46 = playList.caption;
    Label25 = playList.shadow;
    Label25->setObjectName(QStringLiteral("Label25"));
    const ShadowedCaption tips = add("Label49", QStringLiteral("Quick Tips  On / Off "), 870, 5910);
    Label49 = tips.caption;
    check2 = tips.shadow;
    check2->setObjectName(QStringLiteral("check2"));
    const ShadowedCaption programStatus =
        add("Label45", QStringLiteral("Program  Status:"), 4290, 3580, 30, 20);
    Label45 = programStatus.caption;
    Label26 = programStatus.shadow;
    Label26->setObjectName(QStringLiteral("Label26"));
    Label45->hide();
    Label26->hide();

    Label7 = new QLabel(client);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(screen.twipsToPixels({6120, 240, 2775, 1455}));
    Label50 = new QLabel(client);
    Label50->setObjectName(QStringLiteral("Label50"));
    Label50->setGeometry(screen.twipsToPixels({6090, 240, 2775, 1455}));
    // Label50 sits 30 twips left of Label7, so the black text shows as a shadow behind the white.
    // Both let clicks through.
    for (QLabel* label : {Label7, Label50}) {
        label->setFont(WindowLook::sansSerif(9.75, true));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setTextColour(Label7, Qt::black);
    setTextColour(Label50, Qt::white);
    // Captions lie behind every control; the warning box over the explanation.
    Label7->lower();
    Label50->stackUnder(hlp2);
    Label7->stackUnder(Label50);
    status->raise();
    Hlp->raise();
    TipText->raise();
}
