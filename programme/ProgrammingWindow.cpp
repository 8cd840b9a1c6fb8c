// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammingWindow.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "ParlavoResources.h"
#include "PauseText.h"
#include "PhraseSlots.h"
#include "PlayList.h"
#include "ProgrammeEditor.h"
#include "QuickTipsAttachment.h"
#include "RepeatLoop.h"
#include "ScheduleRunner.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "SharedState.h"
#include "StoredProgramme.h"
#include "TiledBackground.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WindowLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace {
const QString Title = QStringLiteral("Programming - Parlavo!");
const QString CycleExplanation =
    QStringLiteral("Zero cycles mean that one phrase will be played once.  One cycle means that "
                   "up to two phrases will be played twice and so on... ");
const QString EmptyListMessage = QStringLiteral("You must add phrases to to your play list") +
                                 QChar(13) + QStringLiteral("before you can play anything!");

// Labels show a CR as a line break.
QString shown(QString text)
{
    return text.replace(QChar(13), QChar(10));
}

void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
} // namespace

ProgrammingWindow::ProgrammingWindow(AppContext& context, MainWindow& mainWindow, QWidget* splash)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_context(context), m_main(mainWindow), m_splash(splash)
{
    loadParlavoResources();
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(Title);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(context.screen.twipsToPixels(QSize(9090, 6240)));

    m_list = new PlayList(this);
    m_editor = new ProgrammeEditor(*m_list, context.settings, this);
    m_runner =
        new ScheduleRunner(context.settings, context.time, mainWindow.repeatLoop(), *m_list, this);
    HT2 = context.time.createTimer(this);
    HT2->setObjectName(QStringLiteral("HT2"));
    HT = context.time.createTimer(this);
    HT->setObjectName(QStringLiteral("HT"));

    buildControls();
    buildCaptions();
    connectRules();

    load();
}

ProgrammingWindow::~ProgrammingWindow() = default;

ProgrammingWindow* ProgrammingWindow::open(AppContext& context, MainWindow& mainWindow,
                                           QWidget* splash)
{
    auto* window = new ProgrammingWindow(context, mainWindow, splash);
    window->show();
    mainWindow.hide();
    return window;
}

QRect ProgrammingWindow::twips(int left, int top, int width, int height) const
{
    const Screen& s = m_context.screen;
    return {s.twipsToPixels(left, top), s.twipsToPixels(QSize(width, height))};
}

void ProgrammingWindow::buildControls()
{
    m_client = new TiledBackground(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(rect());
    setTextColour(m_client, Qt::white);

    // The hot zones lie under the bars: a bar keeps its clicks, the zone
    // sees the pointer around it.
    const auto hotZone = [this](const char* name) {
        auto* zone = new QWidget(m_client);
        zone->setObjectName(QString::fromLatin1(name));
        zone->setMouseTracking(true);
        return zone;
    };
    Image1 = hotZone("Image1");
    Image2 = hotZone("Image2");
    Image3 = hotZone("Image3");
    Image4 = hotZone("Image4");

    const auto bar = [this](const char* name, QRect place, int minimum, int maximum, int small,
                            int large) {
        auto* b = new QScrollBar(Qt::Horizontal, m_client);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        b->setRange(minimum, maximum);
        b->setSingleStep(small);
        b->setPageStep(large);
        // A drag changes the value once, when the thumb is let go.
        b->setTracking(false);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    play_amt = bar("play_amt", twips(360, 690, 4455, 285), 0, 719, 1, 30);
    silence_amt = bar("silence_amt", twips(360, 1680, 4455, 255), 1, 1440, 1, 30);
    cycle_val = bar("cycle_val", twips(6000, 2280, 2535, 255), 0, 100, 1, 1);
    HScroll1 = bar("HScroll1", twips(6045, 3360, 2535, 255), 0, 10000, 250, 1000);
    HScroll1->setValue(1000);

    const QFont bold825 = WindowLook::sansSerif(8.25, true);
    const QFont bold975 = WindowLook::sansSerif(9.75, true);
    const auto box = [this](const char* name, const QString& text, QRect place) {
        auto* label = new QLabel(text, m_client);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(place);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        setBackground(label, QApplication::palette().color(QPalette::Base));
        return label;
    };
    HR1 = box("HR1", QStringLiteral("0"), twips(3240, 360, 615, 255));
    Min1 = box("Min1", QStringLiteral("0"), twips(4080, 360, 615, 255));
    HR2 = box("HR2", QStringLiteral("0"), twips(3240, 1320, 615, 255));
    Min2 = box("Min2", QStringLiteral("0"), twips(4080, 1320, 615, 255));
    cycle_cap = box("cycle_cap", QStringLiteral("0"), twips(7440, 1920, 615, 255));
    Label22 = box("Label22", QStringLiteral("1"), twips(7470, 3000, 495, 255));

    List1 = new QListWidget(m_client);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twips(360, 2400, 3255, 1425));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List2 = new QListWidget(m_client);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setGeometry(twips(360, 4440, 3255, 1230));
    List2->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const auto button = [this](const char* name, const QString& text, QRect place,
                               const QFont& font) {
        auto* b = new QPushButton(text, m_client);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        b->setFont(font);
        b->setAutoDefault(false);
        return b;
    };
    const QFont plain = WindowLook::sansSerif(8.25, false);
    Command3 = button("Command3", QStringLiteral("Add"), twips(3840, 2880, 855, 495), plain);
    Command4 = button("Command4", QStringLiteral("Delete"), twips(3840, 4800, 855, 495), plain);
    Command1 = button("Command1", QStringLiteral("Play"), twips(5760, 5160, 1215, 495), bold975);
    Command2 = button("Command2", QStringLiteral("Cancel"), twips(7440, 5160, 1095, 495), bold975);
    Command5 = button("Command5", QStringLiteral("Stop"), twips(6720, 5760, 975, 375), bold825);
    Command5->setEnabled(false);

    status = new QLabel(QStringLiteral("Waiting..."), m_client);
    status->setObjectName(QStringLiteral("status"));
    status->move(m_context.screen.twipsToPixels(3120, 3840));
    status->setFrameStyle(QFrame::Box | QFrame::Plain);
    status->setFont(bold825);
    status->setMargin(2);
    setBackground(status, QColor(192, 255, 192));
    status->adjustSize();
    status->hide();

    hlp2 = new QLabel(m_client);
    hlp2->setObjectName(QStringLiteral("hlp2"));
    hlp2->setGeometry(twips(5640, 120, 3375, 1695));
    hlp2->setFrameStyle(QFrame::Box | QFrame::Plain);
    hlp2->setWordWrap(true);
    hlp2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hlp2->setMargin(3);
    hlp2->setFont(bold825);
    setBackground(hlp2, QColor(255, 192, 192));
    hlp2->hide();
    hlp2->installEventFilter(this);

    Hlp = new QLabel(m_client);
    Hlp->setObjectName(QStringLiteral("Hlp"));
    Hlp->setGeometry(twips(0, 3840, 4935, 495));
    Hlp->setFrameStyle(QFrame::Box | QFrame::Plain);
    Hlp->setWordWrap(true);
    Hlp->setTextFormat(Qt::PlainText);
    Hlp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Hlp->setMargin(2);
    Hlp->setFont(bold825);
    setBackground(Hlp, QColor(255, 255, 192));
    Hlp->hide();
    Hlp->installEventFilter(this);

    Check1 = new QCheckBox(m_client);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twips(600, 5925, 210, 195));

    TipText = new QPlainTextEdit(QStringLiteral("Text1"), m_client);
    TipText->setObjectName(QStringLiteral("TipText"));
    TipText->setReadOnly(true);
    TipText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TipText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TipText->viewport()->setCursor(Qt::ArrowCursor);
    setBackground(TipText, QColor(255, 255, 192));
    TipText->hide();

    for (QScrollBar* b : {play_amt, silence_amt, cycle_val})
        b->installEventFilter(this);
    List1->viewport()->installEventFilter(this);
    List2->viewport()->installEventFilter(this);
}

QLabel* ProgrammingWindow::makeCaption(const QString& name, const QString& text, int left, int top,
                                       int shadowRight, int shadowDown)
{
    const QFont font = WindowLook::sansSerif(8.25, true);
    auto* shadow = new QLabel(text, m_client);
    shadow->setObjectName(name + QStringLiteral("Shadow"));
    shadow->setFont(font);
    setTextColour(shadow, Qt::black);
    shadow->move(m_context.screen.twipsToPixels(left + shadowRight, top + shadowDown));
    shadow->adjustSize();
    auto* caption = new QLabel(text, m_client);
    caption->setObjectName(name);
    caption->setFont(font);
    setTextColour(caption, Qt::white);
    caption->move(m_context.screen.twipsToPixels(left, top));
    caption->adjustSize();
    for (QLabel* label : {shadow, caption}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->lower();
    }
    return caption;
}

void ProgrammingWindow::buildCaptions()
{
    makeCaption(QStringLiteral("playCaption"), QStringLiteral("Amount of time to play a phrase:"),
                360, 420);
    makeCaption(QStringLiteral("silenceCaption"), QStringLiteral("Amount of time to have silence:"),
                360, 1380);
    makeCaption(QStringLiteral("hours1Caption"), QStringLiteral("Hours"), 3270, 120);
    makeCaption(QStringLiteral("minutes1Caption"), QStringLiteral("Minutes"), 4080, 120);
    makeCaption(QStringLiteral("hours2Caption"), QStringLiteral("Hours"), 3270, 1080);
    makeCaption(QStringLiteral("minutes2Caption"), QStringLiteral("Minutes"), 4080, 1080);
    makeCaption(QStringLiteral("chooseCaption"),
                QStringLiteral("Choose a phrase to add to the play list."), 360, 2160);
    makeCaption(QStringLiteral("repeatCaption"), QStringLiteral("Repeat the cycle:"), 6000, 1950);
    makeCaption(QStringLiteral("timesCaption"), QStringLiteral("times."), 8160, 1950);
    makeCaption(QStringLiteral("pauseCaption"), QStringLiteral("Length of pause is:"), 5700, 3030);
    makeCaption(QStringLiteral("secondsCaption"), QStringLiteral("Second(s)"), 8040, 3030);
    makeCaption(QStringLiteral("beginCaption"), QStringLiteral("Begin cycle"), 5880, 4920);
    makeCaption(QStringLiteral("backCaption"), QStringLiteral("Back to manual"), 7380, 4920);

    // The named pairs: white caption over its black shadow.
    const auto rename = [this](QLabel* caption, const char* white, const char* black) {
        caption->setObjectName(QString::fromLatin1(white));
        m_client->findChild<QLabel*>(QString::fromLatin1(white) + QStringLiteral("Shadow"))
            ->setObjectName(QString::fromLatin1(black));
        return caption;
    };
    Label46 = makeCaption(QStringLiteral("Label46"),
                          QStringLiteral("This is your cycle Play List: "), 360, 4110);
    Label25 = m_client->findChild<QLabel*>(QStringLiteral("Label46Shadow"));
    Label25->setObjectName(QStringLiteral("Label25"));
    rename(
        makeCaption(QStringLiteral("Label49"), QStringLiteral("Quick Tips  On / Off "), 870, 5910),
        "Label49", "check2");
    Label45 = makeCaption(QStringLiteral("Label45"), QStringLiteral("Program  Status:"), 4290, 3580,
                          30, 20);
    Label26 = m_client->findChild<QLabel*>(QStringLiteral("Label45Shadow"));
    Label26->setObjectName(QStringLiteral("Label26"));
    Label45->hide();
    Label26->hide();

    Label7 = new QLabel(m_client);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(twips(6120, 240, 2775, 1455));
    Label50 = new QLabel(m_client);
    Label50->setObjectName(QStringLiteral("Label50"));
    Label50->setGeometry(twips(6090, 240, 2775, 1455));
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

void ProgrammingWindow::connectRules()
{
    connect(play_amt, &QScrollBar::valueChanged, m_editor, &ProgrammeEditor::setPlay);
    connect(silence_amt, &QScrollBar::valueChanged, m_editor, &ProgrammeEditor::setSilence);
    connect(cycle_val, &QScrollBar::valueChanged, m_editor, &ProgrammeEditor::setCycles);
    connect(m_editor, &ProgrammeEditor::barsChanged, this, &ProgrammingWindow::syncBars);
    connect(m_editor, &ProgrammeEditor::warningShown, this, &ProgrammingWindow::showWarning);
    connect(m_editor, &ProgrammeEditor::warningHidden, this, &ProgrammingWindow::hideWarning);
    connect(m_editor, &ProgrammeEditor::playListTrimmed, this, [this] {
        // The box takes the mouse release away from a bar whose arrow is held
        // down, and the bar would go on stepping under the box.
        for (QScrollBar* bar : {play_amt, silence_amt, cycle_val}) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), bar->mapToGlobal(QPointF()),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &release);
        }
        m_context.dialogs.message(Title, ProgrammeEditor::TrimMessage, MessageStyle::Critical);
    });
    connect(HT2, &Timer::tick, this, [this] { m_editor->hideWarning(); });
    connect(HT, &Timer::tick, this, &ProgrammingWindow::hideHelp);

    connect(HScroll1, &QScrollBar::valueChanged, this, &ProgrammingWindow::onPauseChanged);

    connect(m_list, &PlayList::appended, this,
            [this](const QString& entry) { List2->addItem(entry); });
    connect(m_list, &PlayList::removed, this, [this](int index) { delete List2->takeItem(index); });
    connect(m_list, &PlayList::replaced, this, [this] {
        List2->clear();
        List2->addItems(m_list->entries());
    });

    connect(Command3, &QPushButton::clicked, this, &ProgrammingWindow::add);
    connect(Command4, &QPushButton::clicked, this, &ProgrammingWindow::remove);
    connect(Command1, &QPushButton::clicked, this, &ProgrammingWindow::play);
    connect(Command5, &QPushButton::clicked, this, &ProgrammingWindow::stop);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);

    connect(m_runner, &ScheduleRunner::statusChanged, this, [this](const QString& text) {
        status->setText(shown(text));
        status->adjustSize();
    });
    connect(m_runner, &ScheduleRunner::phaseStarted, this, &ProgrammingWindow::showPauseText);
    connect(m_runner, &ScheduleRunner::finished, this, &ProgrammingWindow::onFinished);
}

void ProgrammingWindow::load()
{
    m_client->tile(WindowLook::picture(QStringLiteral(":/images/programme-background.png")),
                   m_context.screen.twipsToPixels(QSize(2135, 2160)), QColor(0, 0, 64));
    Label7->setText(CycleExplanation);
    Label50->setText(CycleExplanation);
    setWindowIcon(WindowLook::programIcon());
    place();
    Image1->setGeometry(twips(345, 705, 4485, 285));
    Image2->setGeometry(twips(345, 1665, 4485, 285));
    Image3->setGeometry(twips(5985, 2265, 2565, 285));
    Image4->setGeometry(twips(5985, 3345, 2565, 285));

    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        List1->addItem(m_main.phraseCaption(slot));

    const StoredProgramme::Times times = StoredProgramme::readTimes(m_context.settings);
    m_editor->restorePlay(times.play);
    m_editor->restoreSilence(times.silence);
    m_editor->restoreCycles(times.cycles);
    // The tips restore their switch from the store; its click handling runs.
    QuickTipsAttachment* tips = QuickTipsAttachment::attach(*this, m_context);
    connect(this, &ProgrammingWindow::aboutToPlay, &tips->tips(), &QuickTips::clearTip);
    m_list->replace(
        StoredProgramme::readBorneEntries(m_context.settings, m_editor->cycles().value));

    m_editor->raisePlayMinimum();
    syncBars();
    m_editor->hideWarning();
    if (m_splash)
        m_splash->close();

    if (m_context.settings.value(SettingKeys::startInProgramme())) {
        play();
        Command5->setEnabled(true);
    }
}

void ProgrammingWindow::place()
{
    const QSize s = m_context.screen.sizePixels();
    if (m_context.state.screenMode == 1)
        move(qRound(s.width() / 7.2), qRound(s.height() / 7.2));
    else
        move(s.width() / 50, s.height() / 50);
}

void ProgrammingWindow::syncBars()
{
    const auto sync = [](QScrollBar* bar, const ProgrammeEditor::Bar& rule) {
        const QSignalBlocker blocker(bar);
        bar->setRange(rule.minimum, rule.maximum);
        bar->setValue(rule.value);
    };
    sync(play_amt, m_editor->play());
    sync(silence_amt, m_editor->silence());
    sync(cycle_val, m_editor->cycles());
    const int p = m_editor->play().value;
    const int s = m_editor->silence().value;
    HR1->setText(QString::number(ProgrammeEditor::hours(p)));
    Min1->setText(QString::number(ProgrammeEditor::minutesPastHour(p)));
    HR2->setText(QString::number(ProgrammeEditor::hours(s)));
    Min2->setText(QString::number(ProgrammeEditor::minutesPastHour(s)));
    cycle_cap->setText(QString::number(m_editor->cycleCap()));
}

void ProgrammingWindow::onPauseChanged(int pause)
{
    m_main.repeatLoop().setPause(pause);
    Label22->setText(pauseText(pause));
    m_context.settings.setValue(SettingKeys::programmePause(), pause);
}

void ProgrammingWindow::showPauseText()
{
    Label22->setText(pauseText(m_main.repeatLoop().pause()));
}

void ProgrammingWindow::showWarning(const QString& text)
{
    hlp2->setText(text);
    hlp2->show();
    Label50->hide();
    HT2->setInterval(20000ms);
    HT2->setEnabled(true);
}

void ProgrammingWindow::hideWarning()
{
    HT2->setEnabled(false);
    hlp2->hide();
    Label50->show();
}

void ProgrammingWindow::showHelp(const QString& text)
{
    Label25->hide();
    Label46->hide();
    Hlp->setText(text);
    Hlp->show();
    HT->setInterval(6000ms);
    HT->setEnabled(true);
}

void ProgrammingWindow::hideHelp()
{
    Hlp->hide();
    HT->setEnabled(false);
    Label25->show();
    Label46->show();
}

void ProgrammingWindow::add()
{
    hideHelp();
    std::optional<int> slot;
    if (List1->currentItem() && List1->currentItem()->isSelected())
        slot = List1->currentRow() + 1;
    const auto result = m_editor->add(slot);
    if (result != ProgrammeEditor::AddResult::Added)
        showHelp(ProgrammeEditor::message(result));
}

void ProgrammingWindow::remove()
{
    hideHelp();
    QList<int> rows;
    for (const QModelIndex& index : List2->selectionModel()->selectedRows())
        rows.append(index.row());
    const auto result = m_editor->remove(List2->currentRow() >= 0, rows);
    const QString text = ProgrammeEditor::message(result);
    if (!text.isEmpty())
        showHelp(text);
    List2->setCurrentRow(-1);
}

void ProgrammingWindow::setProgrammeControlsEnabled(bool enabled)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{play_amt, Image1, silence_amt, Image2, cycle_val, Image3,
                                         Command1, Command3, Command4, List1, List2})
        control->setEnabled(enabled);
}

void ProgrammingWindow::showStatus(bool visible)
{
    Label26->setVisible(visible);
    Label45->setVisible(visible);
    status->setVisible(visible);
}

void ProgrammingWindow::play()
{
    Command5->setEnabled(true);
    emit aboutToPlay();
    if (m_list->isEmpty()) {
        m_context.dialogs.message(Title, EmptyListMessage, MessageStyle::Critical);
        return;
    }
    RepeatLoop& loop = m_main.repeatLoop();
    loop.setPause(HScroll1->value());
    showPauseText();
    showStatus(true);
    setProgrammeControlsEnabled(false);

    // A stored pause that is no number leaves the pause as it is.
    if (const std::optional<int> stored = m_context.settings.value(SettingKeys::programmePause()))
        HScroll1->setValue(*stored);
    loop.setPause(HScroll1->value());
    showPauseText();

    m_runner->start({m_editor->play().value, m_editor->silence().value, m_editor->cycleCap()});
}

void ProgrammingWindow::stop()
{
    Command5->setEnabled(false);
    showStatus(false);
    setProgrammeControlsEnabled(true);
    m_runner->stop(m_editor->cycleCap());
}

void ProgrammingWindow::onFinished()
{
    // The pause bar stays off, and its text "1", until the window opens again.
    HScroll1->setEnabled(false);
    Label22->setText(QStringLiteral("1"));
    showStatus(false);
    setProgrammeControlsEnabled(true);
}

void ProgrammingWindow::closeEvent(QCloseEvent* event)
{
    m_runner->leave();
    HT->setEnabled(false);
    HT2->setEnabled(false);
    m_main.unsetCursor();
    m_main.show();
    event->accept();
}

bool ProgrammingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == play_amt)
            m_editor->focusPlay();
        else if (watched == silence_amt)
            m_editor->focusSilence();
        else if (watched == cycle_val)
            m_editor->focusCycles();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == hlp2)
            m_editor->hideWarning();
        else if (watched == Hlp || watched == List1->viewport() || watched == List2->viewport())
            hideHelp();
    }
    return QWidget::eventFilter(watched, event);
}
