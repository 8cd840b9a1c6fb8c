// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the recorder's take (savit) and closing the window (unloadit), also
// when the program ends while it is open.
#include "RecorderWindow.h"

#include "TakeCleaner.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "PhraseLibrary.h"
#include "SlotChooser.h"
#include "Timer.h"
#include "WaveDevice.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>

void RecorderWindow::saveTake()
{
    Timer1->setEnabled(false);
    mplay->command(QStringLiteral("Stop"));
    mrec->command(QStringLiteral("stop"));
    setLamp(false);
    showTake();
    m_cleaner->finish();
    mrec->command(QStringLiteral("save"));
    const bool written = mrec->lastCommandSucceeded();
    mrec->command(QStringLiteral("Close"));
    mplay->command(QStringLiteral("Close"));

    const QString name = text1->text().trimmed();
    const bool stored = written && m_context.phrases.store(m_slot, name, m_recPath);
    if (stored) {
        m_saved = true;
        m_files.run([this] { m_files.session().saved(); });
    } else {
        // The slot keeps its name and file, and the file its old sound.
        m_files.run([this, written] {
            if (written)
                m_files.session().written();
            m_files.session().putBack();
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
            m_files.putBackLater();
        return;
    }
    mplay->command(QStringLiteral("Stop"));
    mrec->command(QStringLiteral("stop"));
    if (ask(QStringLiteral("Do you want to save your Phrase?"), MessageStyle::YesNoQuestion) ==
        Answer::Yes) {
        saveTake();
        return;
    }
    ask(QStringLiteral("No changes were saved!"), MessageStyle::InformationCancelTryAgainContinue);
    mplay->command(QStringLiteral("Close"));
    mrec->command(QStringLiteral("Close"));
    m_files.putBackLater();
    mnuSave->setEnabled(false);
}

void RecorderWindow::programEnding()
{
    Timer1->setEnabled(false);
    mrec->command(QStringLiteral("close"));
    mplay->command(QStringLiteral("close"));
    m_awaitedPress = 0;
    if (!m_saved) {
        m_files.cancelCopies();
        m_files.putBackLater();
    }
    // The program ends next: what is queued runs to its end first.
    m_files.waitForDone();
    m_cleaner->waitForDone();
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
