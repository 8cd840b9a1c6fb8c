// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderWindow.h"

#include "InputLevelPanel.h"
#include "NoiseReduction.h"
#include "TakeWaveform.h"
#include "TiledBackground.h"
#include "TrimDetection.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "HelpContext.h"
#include "HelpViewer.h"
#include "NewPhraseName.h"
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
#include <QThreadPool>
#include <QVBoxLayout>

#include <utility>

using namespace std::chrono_literals;

namespace {

const QString title = QStringLiteral("Parlavo!");
const QString playUp = QStringLiteral(":/images/102");
const QString playDown = QStringLiteral(":/images/103");
const QString recordUp = QStringLiteral(":/images/104");
const QString recordDown = QStringLiteral(":/images/105");
const QString stopUp = QStringLiteral(":/images/107");
const QString stopDown = QStringLiteral(":/images/108");
const QString lampLit = QStringLiteral(":/images/101");
const QString lampDim = QStringLiteral(":/images/121");

void prepare(WaveDevice& device, const QString& path)
{
    device.openWaveFile(path);
}

} // namespace

// One take being cleaned: its result is read once the cleaner has finished.
struct CleaningJob {
    std::vector<int16_t> result;
};

RecorderWindow::RecorderWindow(AppContext& context, SlotChooser& chooser, int slot, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_chooser(chooser), m_slot(slot),
      m_session(context.programDir, context.audio.heldPaths()),
      m_fileSteps(std::make_unique<QThreadPool>()), m_cleaners(std::make_unique<QThreadPool>())
{
    m_fileSteps->setMaxThreadCount(1);
    m_cleaners->setMaxThreadCount(1);
    setObjectName(QStringLiteral("record"));
    setWindowTitle(QStringLiteral("Record"));
    // A small title bar with a close box, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext::set(this, ctxWindow);

    Timer1 = context.time.createTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000ms);
    Timer1->setEnabled(false);
    connect(Timer1, &Timer::tick, this, &RecorderWindow::limitReached);
    mrec = context.audio.createDevice();
    mplay = context.audio.createDevice();

    setupForm(*this, context.screen);
    attachInputLevels();
    connectControls();
    load();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RecorderWindow::programEnding);
}

RecorderWindow::~RecorderWindow()
{
    // A backup still being copied is given up; what is queued after it runs.
    m_session.cancelCopies();
    m_fileSteps->waitForDone();
    m_cleaners->waitForDone();
}

void RecorderWindow::connectControls()
{
    connect(Image1, &PictureButton::mouseDown, this, &RecorderWindow::play);
    connect(Image1, &PictureButton::mouseUp, this, [this] { restLook(Image1, playUp); });
    connect(Image2, &PictureButton::mouseDown, this, &RecorderWindow::record);
    connect(Image2, &PictureButton::mouseUp, this, [this] { restLook(Image2, recordUp); });
    connect(Image3, &PictureButton::mouseDown, this, &RecorderWindow::stop);
    connect(Image3, &PictureButton::mouseUp, this, [this] { restLook(Image3, stopUp); });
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
    adjustSize();
    setFixedSize(sizeHint());

    m_nameTyped = m_ownTake = m_takeStarted = false;

    WindowFit::fit(
        *this, m_context.screen,
        placeOnScreen(PlacedWindow::Recorder, m_context.screenMode, m_context.screen.sizePixels()));

    setWindowIcon(WindowLook::programIcon());
    setLamp(false);

    prepare(*mplay, m_context.phrases.file(m_slot));
    m_origPath = mplay->fileName();
    m_session.setOriginal(m_origPath);
    QStringList slotFiles;
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        slotFiles.append(m_context.phrases.file(slot));
    m_session.setProtectedPaths(slotFiles);

    Image3->setEnabled(false);
    unsetCursor();
    m_chooser.endBusyPointer();
}

void RecorderWindow::putName(const QString& name)
{
    text1->setText(name.left(26));
    text1->setSelection(0, static_cast<int>(text1->text().size()));
}

void RecorderWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    text1->setFocus();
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
    const QChar cr(13);
    const QString text =
        QStringLiteral("You must have a microphone plugged into your sound card to record "
                       "phrases.") +
        cr +
        QStringLiteral("If you don't know if you have a microphone plugged in... Choose Cancel.") +
        cr + QStringLiteral("Search for help on... Microphone for more information.") + cr + cr +
        QStringLiteral("Would you like this message to come up in the future?");
    const Answer answer = ask(text, MessageStyle::YesNoQuestion);
    m_context.settings.setValue(SettingKeys::microphoneReminder(), answer == Answer::Yes);
}

bool RecorderWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text1 && event->type() == QEvent::KeyPress)
        m_nameTyped = true;
    if (watched == Image3 && event->type() == QEvent::MouseButtonRelease && !Image3->isEnabled())
        restLook(Image3, stopUp);
    return QMainWindow::eventFilter(watched, event);
}

Answer RecorderWindow::ask(const QString& text, int style)
{
    return m_context.dialogs.message(this, title, text, style);
}

QRect RecorderWindow::restPlace(const PictureButton* button) const
{
    return button == Image1 ? m_playRest : button == Image2 ? m_recordRest : m_stopRest;
}

void RecorderWindow::pressLook(PictureButton* button, const QString& picture)
{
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
    m_waveform = new TakeWaveform(m_client->width() - 24, strip);
    stripLayout->addWidget(m_waveform);
    m_noiseReduction = new QCheckBox(QStringLiteral("Reduce background noise"), strip);
    m_noiseReduction->setObjectName(QStringLiteral("noiseReduction"));
    m_noiseReduction->setToolTip(
        QStringLiteral("Lowers the steady hiss and hum of the take; Play lets you hear it "
                       "before you save."));
    m_noiseReduction->setChecked(m_context.settings.value(SettingKeys::recorderNoiseReduction()));
    stripLayout->addWidget(m_noiseReduction);
    layout->addWidget(strip);
    connect(m_waveform, &TakeWaveform::trimChanged, this,
            [this](qint64 first, qint64 end) { mrec->setTrim(first, end); });
    connect(m_noiseReduction, &QCheckBox::toggled, this, &RecorderWindow::noiseReductionToggled);
    setCentralWidget(column);
}

// A take has ended: its waveform is drawn with the handles on its sound,
// which from now on is all that Play plays and Save writes.
void RecorderWindow::showTake()
{
    if (!std::exchange(m_takeEnded, false))
        return;
    int rate = 0;
    const std::vector<int16_t> samples = mrec->recording(rate);
    if (samples.empty() || rate <= 0) {
        m_waveform->clear();
        return;
    }
    const TrimDetection::Range range = TrimDetection::detect(samples, rate);
    m_waveform->setTake(samples, rate, range.first, range.end);
    mrec->setTrim(range.first, range.end);
    dropTake();
    m_take = samples;
    m_takeRate = rate;
    if (m_noiseReduction->isChecked())
        startCleaning();
}

void RecorderWindow::dropTake()
{
    m_take.clear();
    m_takeRate = 0;
    m_cleaned.clear();
    m_cleanedInUse = false;
    m_cleaning.reset(); // a result still coming belongs to no take
}

void RecorderWindow::noiseReductionToggled(bool on)
{
    m_context.settings.setValue(SettingKeys::recorderNoiseReduction(), on);
    if (on && m_cleaned.empty())
        startCleaning();
    else
        putTakeSound();
}

void RecorderWindow::startCleaning()
{
    if (m_take.empty() || m_cleaning)
        return;
    auto job = std::make_shared<CleaningJob>();
    m_cleaning = job;
    m_cleaners->start([this, job, samples = m_take, rate = m_takeRate] {
        job->result = NoiseReduction::cleaned(samples, rate);
        QMetaObject::invokeMethod(
            this, [this, job] { cleaningDone(job); }, Qt::QueuedConnection);
    });
}

void RecorderWindow::cleaningDone(const std::shared_ptr<CleaningJob>& job)
{
    if (job != m_cleaning)
        return; // a take since, or Save took it already
    m_cleaning.reset();
    m_cleaned = std::move(job->result);
    putTakeSound();
}

// Save writes what the box says: a cleaning under way is waited for (a take
// is at most the recording limit long, so this is short).
void RecorderWindow::finishCleaning()
{
    if (!m_noiseReduction->isChecked() || !m_cleaning)
        return;
    m_cleaners->waitForDone();
    const std::shared_ptr<CleaningJob> job = m_cleaning;
    cleaningDone(job);
}

// The player sounds and saves the take as the box says, and the waveform
// shows it, handles where they are.
void RecorderWindow::putTakeSound()
{
    const bool clean = m_noiseReduction->isChecked() && !m_cleaned.empty();
    if (clean == m_cleanedInUse || m_take.empty())
        return;
    m_cleanedInUse = clean;
    const std::vector<int16_t>& sound = clean ? m_cleaned : m_take;
    mrec->setTakeSound(sound);
    m_waveform->setTake(sound, m_takeRate, m_waveform->first(), m_waveform->end());
}

void RecorderWindow::setLamp(bool lit)
{
    const bool wasLit = Image4->property("lit").toBool();
    if (m_inputLevels)
        m_inputLevels->setTakeRunning(lit);
    if (wasLit && !lit)
        m_takeEnded = true;
    Image4->setPixmap(WindowLook::picture(lit ? lampLit : lampDim));
    Image4->setProperty("lit", lit);
}

void RecorderWindow::play()
{
    Timer1->setEnabled(false);
    m_awaitedPress = 0; // a take still waiting for its files does not start
    Image3->setEnabled(true);
    Image1->setEnabled(false);
    pressLook(Image1, playDown);
    WaveDevice& player = (m_nameTyped || m_ownTake) ? *mrec : *mplay;
    player.command(QStringLiteral("prev"));
    player.command(QStringLiteral("Play"));
    Image1->setEnabled(true);
}

void RecorderWindow::stop()
{
    Timer1->setEnabled(false);
    m_awaitedPress = 0; // a take still waiting for its files does not start
    Image1->setEnabled(true);
    Image3->setEnabled(false);
    setLamp(false);
    pressLook(Image3, stopDown);
    for (WaveDevice* device : {mplay.get(), mrec.get()}) {
        device->command(QStringLiteral("stop"));
        device->command(QStringLiteral("prev"));
    }
    showTake();
}

void RecorderWindow::takeNewName()
{
    m_takeStarted = true;
    m_newName = text1->text().trimmed();
}

void RecorderWindow::record()
{
    pressLook(Image2, recordDown);
    const QString name = text1->text().trimmed();
    if (name.isEmpty()) {
        restLook(Image2, recordUp);
        ask(QStringLiteral("You must type a new name or press cancel."), 70);
        return;
    }
    // A new name must be a plain file name in the program directory; it is
    // refused before anything on disk or in this window changes.
    if (m_nameTyped) {
        if (const auto problem = NewPhraseName::problem(name)) {
            restLook(Image2, recordUp);
            ask(*problem, MessageStyle::Information);
            return;
        }
    }
    mrec->command(QStringLiteral("Close"));
    dropTake();
    m_awaitedPress = 0;
    Image3->setEnabled(true);
    // The earlier take is gone; "&Save recording" comes on again when the new
    // one starts, once its files are ready.
    mnuSave->setEnabled(false);
    if (!m_nameTyped) {
        m_ownTake = true;
    } else {
        takeNewName();
    }
    const QString target =
        m_nameTyped ? m_session.newNameTarget(m_newName) : m_context.phrases.file(m_slot);
    if (!mayRecordInto(target))
        return;
    const quint64 press = m_awaitedPress = ++m_presses;
    const auto kind =
        m_nameTyped ? RecordingSession::Target::NewName : RecordingSession::Target::OwnFile;
    runFileStep([this, press, target, kind] {
        const RecordingSession::Result result = m_session.prepareFiles(target, kind);
        QMetaObject::invokeMethod(
            this, [this, press, result, target] { startTake(press, result, target); },
            Qt::QueuedConnection);
    });
}

// The record-over question while a player holds the target. False ends the
// press.
bool RecorderWindow::mayRecordInto(const QString& target)
{
    while (m_session.inUse(target)) {
        if (ask(QStringLiteral("Do you want to record over this phrase?"),
                MessageStyle::YesNoQuestionDefaultNo) != Answer::Yes) {
            restLook(Image2, recordUp);
            return false;
        }
        restLook(Image2, recordUp);
        mplay->command(QStringLiteral("Close"));
    }
    return true;
}

// The files of Record press `press` are ready, or refused.
void RecorderWindow::startTake(quint64 press, RecordingSession::Result result,
                               const QString& target)
{
    if (press != m_awaitedPress || m_closing)
        return; // a later press, Play, Stop or the close came first
    m_awaitedPress = 0;
    if (result == RecordingSession::Result::NotAFile) {
        restLook(Image2, recordUp);
        ask(QStringLiteral("Nothing can be recorded into %1, because it is not an ordinary file.")
                    .arg(target) +
                QChar(10) + QStringLiteral("Type a new name for your phrase or press cancel."),
            MessageStyle::Critical);
        return;
    }
    // Any other failure ends the press without a message.
    if (result != RecordingSession::Result::Ready)
        return;
    m_recPath = target;
    mnuSave->setEnabled(true);
    prepare(*mrec, target);
    mrec->command(QStringLiteral("record"));
    Timer1->setEnabled(true);
    setLamp(true);
    m_takeStarted = true;
}

void RecorderWindow::runFileStep(std::function<void()> step)
{
    m_fileSteps->start(std::move(step));
}

void RecorderWindow::putBackLater()
{
    runFileStep([this] { m_session.putBack(); });
}

void RecorderWindow::limitReached()
{
    Timer1->setEnabled(false);
    Image1->setEnabled(true);
    Image3->setEnabled(false);
    setLamp(false);
    for (WaveDevice* device : {mplay.get(), mrec.get()}) {
        device->command(QStringLiteral("stop"));
        device->command(QStringLiteral("prev"));
    }
    showTake();
    const QChar lf(10);
    ask(QStringLiteral("You have reached the maximum time allowed to record.") + lf +
            QStringLiteral("This feature is not meant to limit you.  Rather to protect you from") +
            lf + QStringLiteral("accidentally filling up your hard drive."),
        MessageStyle::Information);
}

void RecorderWindow::editSoundLevels()
{
    QString lookedFor;
    if (SoundLevelTool::start(m_context.launcher, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                              &lookedFor))
        return;
    ask(QStringLiteral("Sorry... Can't find the file ") + lookedFor + QStringLiteral("  ..."),
        MessageStyle::OkCancel);
}

void RecorderWindow::saveTake()
{
    Timer1->setEnabled(false);
    mplay->command(QStringLiteral("Stop"));
    mrec->command(QStringLiteral("stop"));
    setLamp(false);
    showTake();
    finishCleaning();
    mrec->command(QStringLiteral("save"));
    const bool written = mrec->lastCommandSucceeded();
    mrec->command(QStringLiteral("Close"));
    mplay->command(QStringLiteral("Close"));

    const QString name = text1->text().trimmed();
    const bool stored = written && m_context.phrases.store(m_slot, name, m_recPath);
    if (stored) {
        m_saved = true;
        runFileStep([this] { m_session.saved(); });
    } else {
        // The slot keeps its name and file, and the file its old sound.
        runFileStep([this, written] {
            if (written)
                m_session.written();
            m_session.putBack();
        });
        ask(QStringLiteral("Your recording could not be saved, so your phrase was left as it "
                           "was.") +
                QChar(10) +
                QStringLiteral("Check that there is room on the disk and that the folder %1 can "
                               "be written.")
                    .arg(m_context.programDir),
            MessageStyle::Critical);
    }
    mnuSave->setEnabled(false);
    m_chooser.restoreMainWindow();
    close();
}

void RecorderWindow::offerToSaveOnClose()
{
    Timer1->setEnabled(false);
    if (!mnuSave->isEnabled()) {
        // A take that was refused or never started may have left backups.
        if (!m_saved)
            putBackLater();
        return;
    }
    mplay->command(QStringLiteral("Stop"));
    mrec->command(QStringLiteral("stop"));
    if (ask(QStringLiteral("Do you want to save your Phrase?"), MessageStyle::YesNoQuestion) ==
        Answer::Yes) {
        saveTake();
        return;
    }
    ask(QStringLiteral("No changes were saved!"), 70);
    mplay->command(QStringLiteral("Close"));
    mrec->command(QStringLiteral("Close"));
    putBackLater();
    mnuSave->setEnabled(false);
}

void RecorderWindow::programEnding()
{
    Timer1->setEnabled(false);
    mrec->command(QStringLiteral("close"));
    mplay->command(QStringLiteral("close"));
    m_awaitedPress = 0;
    if (!m_saved) {
        m_session.cancelCopies();
        putBackLater();
    }
    // The program ends next: what is queued runs to its end first.
    m_fileSteps->waitForDone();
    m_cleaners->waitForDone();
}

void RecorderWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        offerToSaveOnClose();
        // Every close ends with the main window back, whatever happened above.
        setLamp(false);
        m_chooser.restoreMainWindow();
    }
    event->accept();
}
