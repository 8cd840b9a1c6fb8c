// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder's Play, Record and Stop over its two players, the recording
// limit, and the take they leave, shown to be trimmed.
#include "RecorderWindow.h"

#include "RecorderPictures.h"
#include "TakeCleaner.h"
#include "TakeWaveform.h"
#include "TrimDetection.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "NewPhraseName.h"
#include "PhraseLibrary.h"
#include "PictureButton.h"
#include "Timer.h"
#include "WaveDevice.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <utility>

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
    m_cleaner->setTake(samples, rate);
}

void RecorderWindow::play()
{
    Timer1->setEnabled(false);
    m_awaitedPress = 0; // a take still waiting for its files does not start
    Image3->setEnabled(true);
    Image1->setEnabled(false);
    pressLook(Image1, RecorderPictures::playDown);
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
    pressLook(Image3, RecorderPictures::stopDown);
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
    pressLook(Image2, RecorderPictures::recordDown);
    const QString name = text1->text().trimmed();
    if (name.isEmpty()) {
        restLook(Image2, RecorderPictures::recordUp);
        ask(QStringLiteral("You must type a new name or press cancel."),
            MessageStyle::InformationCancelTryAgainContinue);
        return;
    }
    // A new name must be a plain file name in the program directory; it is
    // refused before anything on disk or in this window changes.
    if (m_nameTyped) {
        if (const auto problem = NewPhraseName::problem(name)) {
            restLook(Image2, RecorderPictures::recordUp);
            ask(*problem, MessageStyle::Information);
            return;
        }
    }
    mrec->command(QStringLiteral("Close"));
    m_cleaner->drop();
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
        m_nameTyped ? m_files.session().newNameTarget(m_newName) : m_context.phrases.file(m_slot);
    if (!mayRecordInto(target))
        return;
    const quint64 press = m_awaitedPress = ++m_presses;
    const auto kind =
        m_nameTyped ? RecordingSession::Target::NewName : RecordingSession::Target::OwnFile;
    m_files.run([this, press, target, kind] {
        const RecordingSession::Result result = m_files.session().prepareFiles(target, kind);
        QMetaObject::invokeMethod(
            this, [this, press, result, target] { startTake(press, result, target); },
            Qt::QueuedConnection);
    });
}

// The record-over question while a player holds the target. False ends the
// press.
bool RecorderWindow::mayRecordInto(const QString& target)
{
    while (m_files.session().inUse(target)) {
        if (ask(QStringLiteral("Do you want to record over this phrase?"),
                MessageStyle::YesNoQuestionDefaultNo) != Answer::Yes) {
            restLook(Image2, RecorderPictures::recordUp);
            return false;
        }
        restLook(Image2, RecorderPictures::recordUp);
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
        restLook(Image2, RecorderPictures::recordUp);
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
    mrec->openWaveFile(target);
    mrec->command(QStringLiteral("record"));
    Timer1->setEnabled(true);
    setLamp(true);
    m_takeStarted = true;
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
