// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"
#include "ProgrammingWindow.h"
#include "RecorderWindow.h"
#include "RepeatLoop.h"
#include "SlotChooser.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

// Who started each phrase and why each stopped, as the repeat loop reports
// it, over the real windows on virtual time.
class TestPlayReports : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachPathReportsItsSourceAndReason_data();
    void eachPathReportsItsSourceAndReason();

private:
    // Runs one step of a small script, chosen by its text: a widget name starting with C or O is
    // clicked, "stop button" presses the stop label, "mnu…" triggers that action, and "quit"
    // closes the main window. "programme X" clicks button X in the programming window, and "wait
    // N" advances virtual time by N ms.
    void perform(const QString& step);
    // Finds a named child and warns with its name when it is missing, so the following QVERIFY
    // failure can be traced to the name.
    template <typename T> T* control(QWidget* window, const QString& name)
    {
        T* found = window->findChild<T*>(name);
        if (!found)
            qWarning("%s missing", qPrintable(name));
        return found;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    // Set by the programme opener. It is a QPointer, so it reads null if that window is already
    // gone when cleanup deletes it.
    QPointer<ProgrammingWindow> m_programming;
    SlotChooser* m_chooser = nullptr;
    // Each start and stop of the repeat loop, in order, as "started 1 Hand" or "stopped 1 Switch".
    QStringList m_reports;
};

void TestPlayReports::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeDefaultNames();
    // Writes "no" for the startup microphone setting.
    m_env->settings.write(QStringLiteral("startup"), QStringLiteral("mic"), QStringLiteral("no"));
    // One-minute phases, one minute of silence, two phases (both Hello).
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("1"));
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("silence_amt"),
                          QStringLiteral("1"));
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("cycle_val"),
                          QStringLiteral("1"));
    // Gives the fake audio lengths of 700 ms for Hello and 1400 ms for Rooster.
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("Hello.wav"))] = 700;
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("Rooster.wav"))] = 1400;
    m_context = std::make_unique<AppContext>(m_env->context());
    m_main = std::make_unique<MainWindow>(*m_context);
    // The chooser works on the main window's slot picker. Its recorder is deleted in cleanup.
    m_chooser = new SlotChooser(*m_context, m_main->slotPicker());
    // Keeps the opened programming window so that "programme" steps can find it.
    m_main->setProgrammeOpener(
        [this] { m_programming = ProgrammingWindow::open(*m_context, *m_main); });
    m_main->show();
    m_reports.clear();
    // QMetaEnum turns enum values into their names, so a report reads as "started 1 Hand".
    const QMetaEnum sources = QMetaEnum::fromType<RepeatLoop::Source>();
    const QMetaEnum reasons = QMetaEnum::fromType<RepeatLoop::StopReason>();
    connect(&m_main->repeatLoop(), &RepeatLoop::started, this,
            [this, sources](int slot, RepeatLoop::Source source) {
                m_reports << QStringLiteral("started %1 %2")
                                 .arg(slot)
                                 .arg(QLatin1String(sources.valueToKey(int(source))));
            });
    connect(&m_main->repeatLoop(), &RepeatLoop::stopped, this,
            [this, reasons](int slot, RepeatLoop::StopReason reason) {
                m_reports << QStringLiteral("stopped %1 %2")
                                 .arg(slot)
                                 .arg(QLatin1String(reasons.valueToKey(int(reason))));
            });
}

void TestPlayReports::cleanup()
{
    // The programming window and the recorder go before the main window is reset.
    delete m_programming;
    delete m_chooser->recorder();
    m_main.reset();
    // Any dialog problem fails the test, with all problems in the message.
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

void TestPlayReports::perform(const QString& step)
{
    if (step.startsWith(QLatin1Char('C')) || step.startsWith(QLatin1Char('O'))) {
        QWidget* target = control<QWidget>(m_main.get(), step);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    } else if (step == QLatin1String("stop button")) {
        auto* stop = control<QLabel>(m_main.get(), QStringLiteral("Image1"));
        QVERIFY(stop);
        QTest::mousePress(stop, Qt::LeftButton);
        QTest::mouseRelease(stop, Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("mnu"))) {
        auto* command = control<QAction>(m_main.get(), step);
        QVERIFY(command);
        command->trigger();
    } else if (step == QLatin1String("quit")) {
        m_main->close();
    } else if (step.startsWith(QLatin1String("programme "))) {
        // Needs an earlier "mnu_program" step to have opened the window.
        QVERIFY(m_programming);
        // Command1 is Play, Command5 Stop, Command2 closes the window.
        auto* button = control<QPushButton>(m_programming, step.section(QLatin1Char(' '), 1));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("wait "))) {
        // The number after "wait " is read as milliseconds.
        m_env->time.advance(std::chrono::milliseconds(step.section(QLatin1Char(' '), 1).toInt()));
    } else {
        // Fails the test for an unknown step, so a typo cannot pass silently.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

void TestPlayReports::eachPathReportsItsSourceAndReason_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("reports");
    // A phrase played by hand keeps repeating: ten seconds on, nothing has stopped.
    QTest::newRow("hand click") << QStringList{"C1", "wait 10000"} << QStringList{"started 1 Hand"};
    QTest::newRow("switch by hand")
        << QStringList{"C1", "wait 2000", "C7"}
        << QStringList{"started 1 Hand", "stopped 1 Switch", "started 7 Hand"};
    // Clicking the playing phrase again is reported as a switch to itself.
    QTest::newRow("same phrase again")
        << QStringList{"C1", "C1"}
        << QStringList{"started 1 Hand", "stopped 1 Switch", "started 1 Hand"};
    QTest::newRow("stop button") << QStringList{"C2", "wait 2000", "stop button", "wait 60000"}
                                 << QStringList{"started 2 Hand", "stopped 2 User"};
    QTest::newRow("help command") << QStringList{"C1", "mnu_instructions", "mnuTT"}
                                  << QStringList{"started 1 Hand", "stopped 1 MenuCommand"};
    QTest::newRow("record a new phrase") << QStringList{"C3", "mnu_phrase", "O3"}
                                         << QStringList{"started 3 Hand", "stopped 3 MenuCommand"};
    QTest::newRow("programme command") << QStringList{"C4", "mnu_program"}
                                       << QStringList{"started 4 Hand", "stopped 4 MenuCommand"};
    // 200 s covers both one-minute play phases and the minute of silence between them, so each
    // phase gives one start and one PhaseEnd stop.
    QTest::newRow("programme phases end")
        << QStringList{"mnu_program", "programme Command1", "wait 200000"}
        << QStringList{"started 1 Programme", "stopped 1 PhaseEnd", "started 1 Programme",
                       "stopped 1 PhaseEnd"};
    QTest::newRow("programme stopped")
        << QStringList{"mnu_program", "programme Command1", "wait 5000", "programme Command5"}
        << QStringList{"started 1 Programme", "stopped 1 User"};
    // At 90 s the programme is in its silence and the phase has already ended, so pressing Stop
    // adds no report.
    QTest::newRow("programme stopped in silence")
        << QStringList{"mnu_program", "programme Command1", "wait 90000", "programme Command5"}
        << QStringList{"started 1 Programme", "stopped 1 PhaseEnd"};
    QTest::newRow("programming window closed")
        << QStringList{"mnu_program", "programme Command1", "wait 5000", "programme Command2"}
        << QStringList{"started 1 Programme", "stopped 1 User"};
    QTest::newRow("quit") << QStringList{"C5", "wait 3000", "quit"}
                          << QStringList{"started 5 Hand", "stopped 5 Quit"};
    // Once the stop button has stopped play, quitting adds no Quit report.
    QTest::newRow("quit when silent") << QStringList{"C5", "stop button", "quit"}
                                      << QStringList{"started 5 Hand", "stopped 5 User"};
}

// Runs every step of the row, then compares all the reports collected by the signal connections.
void TestPlayReports::eachPathReportsItsSourceAndReason()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, reports);
    for (const QString& step : steps) {
        perform(step);
        // A QVERIFY or QFAIL inside perform returns only from perform, so the loop must stop on
        // the first failure itself.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(m_reports, reports);
}

QTEST_MAIN(TestPlayReports)
#include "TestPlayReports.moc"
