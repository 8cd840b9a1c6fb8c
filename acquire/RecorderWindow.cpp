// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderWindow.h"

#include "InputLevelPanel.h"
#include "RecorderPictures.h"
#include "TakeCleaner.h"
#include "TakeWaveform.h"
#include "TiledBackground.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "HelpContext.h"
#include "HelpViewer.h"
#include "PhraseLibrary.h"
#include "PhraseSlots.h"
#include "PictureButton.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "SlotChooser.h"
#include "SoundLevelTool.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WaveAudio.h"
#include "WaveDevice.h"
#include "WindowFit.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
// This is the caption of every message box raised through ask().
const QString title = QStringLiteral("Parlavo!");
} // namespace

// Order matters here. The timer, devices and cleaner must exist before attachInputLevels uses the
// cleaner. attachInputLevels needs the form's client. The controls are connected only once they
// exist, and load() runs last.
RecorderWindow::RecorderWindow(AppContext& context, SlotChooser& chooser, int slot, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_chooser(chooser), m_slot(slot),
      m_files(context.programDir, context.audio.heldPaths())
{
    setObjectName(QStringLiteral("record"));
    setWindowTitle(QStringLiteral("Record"));
    // A small title bar with a close box, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing the window, for example with Cancel, deletes it, so the destructor's waits run then.
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext::set(this, ctxWindow);

    Timer1 = context.time.createTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A take is limited to 30 seconds. The timer stays off until something enables it, and its
    // tick calls limitReached.
    Timer1->setInterval(30000ms);
    Timer1->setEnabled(false);
    connect(Timer1, &Timer::tick, this, &RecorderWindow::limitReached);
    mrec = context.audio.createDevice();
    mplay = context.audio.createDevice();
    m_cleaner = new TakeCleaner(this);

    setupForm(*this, context.screen);
    attachInputLevels();
    connectControls();
    load();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RecorderWindow::programEnding);
}

RecorderWindow::~RecorderWindow()
{
    // A backup still being copied is given up; what is queued after it runs.
    m_files.cancelCopies();
    // Waiting for the file copies and the cleaner keeps their work from outliving the window.
    m_files.waitForDone();
    m_cleaner->waitForDone();
}

void RecorderWindow::connectControls()
{
    connect(Image1, &PictureButton::mouseDown, this, &RecorderWindow::play);
    connect(Image1, &PictureButton::mouseUp, this,
            [this] { restLook(Image1, RecorderPictures::playUp); });
    connect(Image2, &PictureButton::mouseDown, this, &RecorderWindow::record);
    connect(Image2, &PictureButton::mouseUp, this,
            [this] { restLook(Image2, RecorderPictures::recordUp); });
    connect(Image3, &PictureButton::mouseDown, this, &RecorderWindow::stop);
    connect(Image3, &PictureButton::mouseUp, this,
            [this] { restLook(Image3, RecorderPictures::stopUp); });
    // Any key in the name box sets m_nameTyped (see eventFilter).
    text1->installEventFilter(this);
    // Stop disables itself on its press; the release then never reaches it.
    Image3->installEventFilter(this);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);

    connect(mnuSave, &QAction::triggered, this, &RecorderWindow::saveTake);
    connect(mnuesound, &QAction::triggered, this, &RecorderWindow::editSoundLevels);
    connect(mnucontents, &QAction::triggered, this,
            [this] { m_context.help.show(this, m_context.helpFile, HelpCommand::Contents); });
    connect(mnufind, &QAction::triggered, this,
            [this] { m_context.help.show(this, m_context.helpFile, HelpCommand::Index); });
}

void RecorderWindow::load()
{
    // The size hint already includes the level panel and the waveform strip added in the
    // constructor, and the window is fixed at it.
    adjustSize();
    setFixedSize(sizeHint());

    m_nameTyped = m_ownTake = m_takeStarted = false;

    WindowFit::fit(
        *this, m_context.screen,
        placeOnScreen(PlacedWindow::Recorder, m_context.screenMode, m_context.screen.sizePixels()));

    setWindowIcon(WindowLook::programIcon());
    setLamp(false);

    // The slot's wave file becomes the session's original.
    mplay->openWaveFile(m_context.phrases.file(m_slot));
    m_origPath = mplay->fileName();
    m_files.session().setOriginal(m_origPath);
    QStringList slotFiles;
    // The files of every slot from 1 to PhraseSlots::Count are marked as protected.
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        slotFiles.append(m_context.phrases.file(slot));
    m_files.session().setProtectedPaths(slotFiles);

    Image3->setEnabled(false);
    unsetCursor();
    // This ends the chooser's busy pointer.
    m_chooser.endBusyPointer();
}

void RecorderWindow::putName(const QString& name)
{
    // The whole name is selected, so typing replaces it.
    text1->setText(name.left(26));
    text1->setSelection(0, static_cast<int>(text1->text().size()));
}

void RecorderWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    text1->setFocus();
    // m_activated keeps activate() to the first showing only.
    if (!m_activated) {
        m_activated = true;
        // After the window is up, as its activation comes.
        QMetaObject::invokeMethod(this, &RecorderWindow::activate, Qt::QueuedConnection);
    }
}

void RecorderWindow::activate()
{
    if (!m_context.settings.value(SettingKeys::microphoneReminder()))
        return;
    // Character 13, a carriage return, separates the lines of the message.
    const QChar cr(13);
    const QString text =
        QStringLiteral("You must have a microphone plugged into your sound card to record "
                       "phrases.") +
        cr +
        QStringLiteral("If you don't know if you have a microphone plugged in... Choose Cancel.") +
        cr + QStringLiteral("Search for help on... Microphone for more information.") + cr + cr +
        QStringLiteral("Would you like this message to come up in the future?");
    const Answer answer = ask(text, MessageStyle::YesNoQuestion);
    // Yes keeps the reminder; any other answer turns it off.
    m_context.settings.setValue(SettingKeys::microphoneReminder(), answer == Answer::Yes);
}

bool RecorderWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text1 && event->type() == QEvent::KeyPress)
        m_nameTyped = true;
    // Stop handles its release itself when it is disabled.
    if (watched == Image3 && event->type() == QEvent::MouseButtonRelease && !Image3->isEnabled())
        restLook(Image3, RecorderPictures::stopUp);
    // Returning the base result lets every event reach its control.
    return QMainWindow::eventFilter(watched, event);
}

Answer RecorderWindow::ask(const QString& text, MessageStyle style)
{
    return m_context.dialogs.message(this, title, text, style);
}

QRect RecorderWindow::restPlace(const PictureButton* button) const
{
    // Any button other than Image1 or Image2 gets stop's rest place.
    return button == Image1 ? m_playRest : button == Image2 ? m_recordRest : m_stopRest;
}

void RecorderWindow::pressLook(PictureButton* button, const QString& picture)
{
    // A pressed button sits 10 × 10 twips right of and below its rest place.
    const QSize offset = m_context.screen.twipsToPixels(QSize(10, 10));
    const QRect rest = restPlace(button);
    button->move(rest.topLeft() + QPoint(offset.width(), offset.height()));
    button->setPixmap(WindowLook::picture(picture));
}

void RecorderWindow::restLook(PictureButton* button, const QString& picture)
{
    const QRect rest = restPlace(button);
    button->move(rest.topLeft());
    button->setPixmap(WindowLook::picture(picture));
}

void RecorderWindow::attachInputLevels()
{
    // Under the form, which keeps its look: the window grows by the panel.
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(takeCentralWidget());
    m_inputLevels = new InputLevelPanel(m_context, m_client->width(), column);
    layout->addWidget(m_inputLevels);
    // The take, to be trimmed before it is saved.
    auto* strip = new QWidget(column);
    strip->setAutoFillBackground(true);
    strip->setPalette(m_inputLevels->palette());
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(12, 0, 12, 8);
    // 24 equals the strip's 12 + 12 side margins.
    m_waveform = new TakeWaveform(m_client->width() - 24, strip);
    stripLayout->addWidget(m_waveform);
    m_noiseReduction = new QCheckBox(QStringLiteral("Reduce background noise"), strip);
    m_noiseReduction->setObjectName(QStringLiteral("noiseReduction"));
    m_noiseReduction->setToolTip(
        QStringLiteral("Lowers the steady hiss and hum of the take; Play lets you hear it "
                       "before you save."));
    m_noiseReduction->setChecked(m_context.settings.value(SettingKeys::recorderNoiseReduction()));
    // The cleaner learns the saved choice before any take is made.
    m_cleaner->setWanted(m_noiseReduction->isChecked());
    stripLayout->addWidget(m_noiseReduction);
    layout->addWidget(strip);
    connect(m_waveform, &TakeWaveform::trimChanged, this,
            [this](qint64 first, qint64 end) { mrec->setTrim(first, end); });
    connect(m_noiseReduction, &QCheckBox::toggled, this, &RecorderWindow::noiseReductionToggled);
    connect(m_cleaner, &TakeCleaner::soundChanged, this, &RecorderWindow::putTakeSound);
    setCentralWidget(column);
}

void RecorderWindow::noiseReductionToggled(bool on)
{
    m_context.settings.setValue(SettingKeys::recorderNoiseReduction(), on);
    m_cleaner->setWanted(on);
}

void RecorderWindow::putTakeSound(const std::vector<int16_t>& sound, int rate)
{
    mrec->setTakeSound(sound);
    // The waveform's current trim is kept when its sound is replaced.
    m_waveform->setTake(sound, rate, m_waveform->first(), m_waveform->end());
}

void RecorderWindow::setLamp(bool lit)
{
    // The "lit" property holds the last state, and is false before the first call. Only a change
    // from lit to dim sets m_takeEnded.
    const bool wasLit = Image4->property("lit").toBool();
    if (m_inputLevels)
        m_inputLevels->setTakeRunning(lit);
    if (wasLit && !lit)
        m_takeEnded = true;
    Image4->setPixmap(
        WindowLook::picture(lit ? RecorderPictures::lampLit : RecorderPictures::lampDim));
    Image4->setProperty("lit", lit);
}

void RecorderWindow::editSoundLevels()
{
    QString lookedFor;
    // On failure `lookedFor` names what was searched for, and it is shown in the message.
    if (SoundLevelTool::start(m_context.launcher, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                              &lookedFor))
        return;
    ask(QStringLiteral("Sorry... Can't find the file ") + lookedFor + QStringLiteral("  ..."),
        MessageStyle::OkCancel);
}
