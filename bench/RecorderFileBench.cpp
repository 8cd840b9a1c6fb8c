// SPDX-License-Identifier: GPL-3.0-or-later
// How long the recorder's window stops answering when Record goes over a slot
// file that is no ordinary file or is very large: a 10 ms timer on the window's
// thread measures the longest gap between its ticks, from the Record press
// until the press has ended (the take started, or refused with its message),
// and one second beyond.
//
//   recorder_file_bench [--real-audio]
//
// --real-audio uses the program's own players on the sound server instead of
// players that only note their commands.
#include "MainWindow.h"
#include "PhraseSlots.h"
#include "PulseWaveAudio.h"
#include "RecorderWindow.h"
#include "SlotChooser.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

namespace {

struct Outcome {
    double pressMs = 0;  // the press handler itself
    double endedMs = -1; // press to take started or refused
    double longestGapMs = 0;
    QString result;
};

Outcome measure(const QString& slotFile, bool realAudio)
{
    TestEnvironment env;
    env.fakeAudio.holdFiles = true;
    env.writeDefaultNames();
    env.settings.write(QStringLiteral("startup"), QStringLiteral("mic"), QStringLiteral("no"));
    PhraseSlots::write(env.settings, 3, QStringLiteral("Hey Cutie"), slotFile);
    std::unique_ptr<PulseWaveAudio> audio;
    if (realAudio)
        audio = std::make_unique<PulseWaveAudio>();
    AppContext context = env.context(audio.get());
    Outcome outcome;
    {
        MainWindow main(context);
        auto* chooser = new SlotChooser(context, main.slotPicker());
        main.show();
        main.findChild<QAction*>(QStringLiteral("mnu_phrase"))->trigger();
        QTest::mouseClick(main.findChild<QLabel*>(QStringLiteral("O3")), Qt::LeftButton);
        RecorderWindow* recorder = chooser->recorder();
        if (!recorder)
            return outcome;
        QCoreApplication::processEvents();
        // The record-over question comes for a file the preview player holds.
        env.dialogs.willAnswer(Answer::Yes);
        env.dialogs.willAnswer(Answer::Ok);

        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        clock.start();
        ticker.start();
        auto* record = recorder->findChild<QLabel*>(QStringLiteral("Image2"));
        QTest::mousePress(record, Qt::LeftButton);
        outcome.pressMs = clock.nsecsElapsed() / 1e6;
        QTest::mouseRelease(record, Qt::LeftButton);
        const qint64 firstSince = clock.nsecsElapsed();
        longest = std::max(longest, firstSince - lastTick);
        lastTick = firstSince;
        const bool ended = QTest::qWaitFor([&] { return !recorder->preparingTake(); }, 60000);
        outcome.endedMs = clock.nsecsElapsed() / 1e6;
        QTest::qWait(1000);
        outcome.longestGapMs = longest / 1e6;
        outcome.result = !ended                    ? QStringLiteral("still preparing after 60 s")
                         : recorder->takeStarted() ? QStringLiteral("take started")
                         : env.dialogs.shown().size() > 1 ||
                                 (env.dialogs.shown().size() == 1 &&
                                  env.dialogs.shown()[0].style == MessageStyle::Critical)
                             ? QStringLiteral("refused with its message")
                             : QStringLiteral("ended");
        recorder->programEnding();
    }
    return outcome;
}

bool makeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4 && file.resize(size);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool realAudio = app.arguments().contains(QStringLiteral("--real-audio"));
    QTemporaryDir files;
    QTemporaryDir shm(QStringLiteral("/dev/shm/parlavo-bench-XXXXXX"));
    const qint64 twoGb = qint64(2) << 30;

    struct Case {
        const char* name;
        QString path;
    };
    const QString fifo = files.filePath(QStringLiteral("fifo.wav"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0644);
    const QString big = files.filePath(QStringLiteral("big.wav"));
    makeSparse(big, twoGb);
    const QString bigElsewhere = shm.filePath(QStringLiteral("big.wav"));
    makeSparse(bigElsewhere, twoGb);
    const Case cases[] = {
        {"FIFO", fifo},
        {"2 GB sparse file, same file system (backup linked)", big},
        {"2 GB sparse file, other file system (backup copied)", bigElsewhere},
    };
    std::printf("%-55s %10s %12s %14s  %s\n", "slot file", "press ms", "ended ms", "longest gap ms",
                "result");
    for (const Case& c : cases) {
        const Outcome o = measure(c.path, realAudio);
        std::printf("%-55s %10.1f %12.1f %14.1f  %s\n", c.name, o.pressMs, o.endedMs,
                    o.longestGapMs, qPrintable(o.result));
    }
    return 0;
}
