// SPDX-License-Identifier: GPL-3.0-or-later
// How exactly a phrase repeats: a click on a phrase button of the main window
// and 20 plays with a 1 s pause through Parlavo's own player; beside it the
// same through paplay in a shell loop with sleep 1, and the 20 plays
// rendered into one file by sox and played by paplay (the physical limit).
// All captured at the sound server's output in one run. Also: click to first
// sound on an idle player and while another phrase repeats, and the
// program's processor time when idle and while repeating.
//
//   eval "$(scripts/sound-server start)"
//   build/bench/repeat_bench [--load] [--journal] [phrase.wav]
// --load keeps 2 x cores busy loops running at normal priority throughout.
// --journal keeps the training journal of what plays, as the program does.
#include "JournalKeeper.h"
#include "JournalService.h"
#include "JournalWriter.h"
#include "MainWindow.h"
#include "PhraseSlots.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "RepeatLoop.h"
#include "ServerClock.h"
#include "TestEnvironment.h"
#include "Timer.h"
#include "TitleMarquee.h"
#include "WaveFixtures.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <numeric>
#include <sndfile.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Repeats = 20;
constexpr int PauseMs = 1000;
using Clock = ServerClock::Clock;

struct Result {
    double meanError = 0, p95Error = 0, maxError = 0, drift = 0, firstSoundMs = 0;
    int found = 0;
};

// Starts of sounds: above the threshold after at least 300 ms below it.
std::vector<long long> onsets(const std::vector<float>& s, std::size_t from,
                              std::size_t end = SIZE_MAX)
{
    std::vector<long long> found;
    const long long quietNeeded = ServerClock::Rate * 3 / 10;
    long long quiet = quietNeeded;
    for (std::size_t i = from; i < std::min(end, s.size()); ++i) {
        if (std::fabs(s[i]) >= 0.02f) {
            if (quiet >= quietNeeded)
                found.push_back(static_cast<long long>(i));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

// Where the sound begins inside the file, and its length, in milliseconds.
std::pair<double, double> leadAndLength(const QString& path)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!f)
        return {0, 0};
    std::vector<float> s(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    std::size_t first = 0;
    while (first < s.size() && std::fabs(s[first]) < 0.02f)
        ++first;
    const double rate = info.samplerate;
    return {static_cast<double>(first / static_cast<std::size_t>(info.channels)) * 1000 / rate,
            static_cast<double>(info.frames) * 1000 / rate};
}

Result analyse(const ServerClock& clock, std::size_t from, Clock::time_point click,
               double expectedMs, double leadMs, std::size_t end = SIZE_MAX)
{
    Result r;
    const auto starts = onsets(clock.samples(), from, end);
    r.found = static_cast<int>(starts.size());
    if (starts.size() < 2)
        return r;
    std::vector<double> errors;
    for (std::size_t i = 1; i < starts.size(); ++i)
        errors.push_back(
            std::fabs((starts[i] - starts[i - 1]) * 1000.0 / ServerClock::Rate - expectedMs));
    r.meanError = std::accumulate(errors.begin(), errors.end(), 0.0) / errors.size();
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    r.p95Error = sorted[static_cast<std::size_t>(std::ceil(0.95 * sorted.size())) - 1];
    r.maxError = sorted.back();
    r.drift = (starts.back() - starts.front()) * 1000.0 / ServerClock::Rate -
              expectedMs * static_cast<double>(starts.size() - 1);
    r.firstSoundMs =
        std::chrono::duration<double, std::milli>(clock.timeOf(starts.front()) - click).count() -
        leadMs;
    return r;
}

void print(const char* name, const Result& r)
{
    std::printf("%-26s %6d %9.2f %9.2f %9.2f %10.1f %12.1f\n", name, r.found, r.meanError,
                r.p95Error, r.maxError, r.drift, r.firstSoundMs);
}

// The ids of this process's threads.
QStringList threadIds()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Processor time of one thread of this process, in seconds.
double threadCpuSeconds(const QString& tid)
{
    std::ifstream in(("/proc/self/task/" + tid + "/stat").toStdString());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Processor time of this process without the threads that record the
// server's output (the recording thread and its sound library's own), in
// seconds.
double programCpuSeconds(const QStringList& captureThreads)
{
    double seconds = 0;
    for (const QString& tid : threadIds()) {
        if (!captureThreads.contains(tid))
            seconds += threadCpuSeconds(tid);
    }
    return seconds;
}

// Processor time of the sound library's thread ("audio-mixer"), in seconds.
double mixerCpuSeconds()
{
    for (const QString& tid : threadIds()) {
        std::ifstream comm(("/proc/self/task/" + tid + "/comm").toStdString());
        std::string name;
        std::getline(comm, name);
        if (name == "audio-mixer")
            return threadCpuSeconds(tid);
    }
    return 0;
}

std::vector<pid_t> startLoad(int count)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

void stopLoad(const std::vector<pid_t>& pids)
{
    for (pid_t pid : pids) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Lets the program run for `ms` without waking it: QTest::qWait polls every
// 10 ms, which would be counted as the program's own processor time.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first onset after sample `from`, in milliseconds after `click`.
double firstSoundAfter(const ServerClock& clock, std::size_t from, Clock::time_point click,
                       double leadMs)
{
    const auto starts = onsets(clock.samples(), from);
    if (starts.empty())
        return -1;

    return std::chrono::duration<double, std::milli>(clock.timeOf(starts.front()) - click).count() -
           leadMs;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(
            stderr,
            "Start the private sound server first: eval \"$(scripts/sound-server start)\"\n");
        return 2;
    }
    bool load = false;
    bool journal = false;
    QString phrase = QStringLiteral(PARLAVO_SOURCE_DIR "/resources/phrases/12341.wav");
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--load")
            load = true;
        else if (QByteArray(argv[i]) == "--journal")
            journal = true;
        else
            phrase = QString::fromLocal8Bit(argv[i]);
    }
    const auto [leadMs, lengthMs] = leadAndLength(phrase);

    TestEnvironment env;
    // The second phrase: an ordinary 44.1 kHz recording.
    const QString other = env.file(QStringLiteral("Other.wav"));
    WaveFixtures::writeTone(other, 800, 660, 44100, 1, 0, 50);
    PhraseSlots::write(env.settings, 1, QStringLiteral("Hello"), phrase);
    PhraseSlots::write(env.settings, 2, QStringLiteral("Other"), other);

    ServerClock clock;
    const QStringList beforeCapture = threadIds();
    if (!clock.start()) {
        std::fprintf(stderr, "cannot record the server's output\n");
        return 2;
    }
    QStringList captureThreads;
    for (const QString& tid : threadIds()) {
        if (!beforeCapture.contains(tid))
            captureThreads << tid;
    }
    const int cores = QThread::idealThreadCount();
    const std::vector<pid_t> loadPids = load ? startLoad(2 * cores) : std::vector<pid_t>{};

    PulseWaveAudio audio;
    QtTimeSource time;
    AppContext context = env.context(audio, time);
    MainWindow window(context);
    window.show();
    auto* c1 = window.findChild<QPushButton*>(QStringLiteral("C1"));
    auto* c2 = window.findChild<QPushButton*>(QStringLiteral("C2"));
    auto* loop = window.findChild<RepeatLoop*>();
    if (!c1 || !c2 || !loop) {
        std::fprintf(stderr, "phrase buttons or repeat loop not found\n");
        return 2;
    }
    std::unique_ptr<JournalWriter> journalWriter;
    std::unique_ptr<JournalKeeper> journalKeeper;
    if (journal) {
        journalWriter =
            std::make_unique<JournalWriter>(JournalService::pathIn(env.programDir), time);
        journalKeeper = std::make_unique<JournalKeeper>(*journalWriter, *loop, env.settings, time);
    }
    int ticks = 0;
    QObject::connect(&loop->repeatTimer(), &Timer::tick, [&] { ++ticks; });

    // Idle: the title's welcome has scrolled by (the better part of a
    // minute), nothing played yet.
    if (window.windowTitle() != TitleMarquee::finalTitle()) {
        QEventLoop untilWelcomed;
        QObject::connect(&window, &QWidget::windowTitleChanged, &untilWelcomed,
                         [&](const QString& title) {
                             if (title == TitleMarquee::finalTitle())
                                 untilWelcomed.quit();
                         });
        untilWelcomed.exec();
    }
    waitMs(3000);
    const double idleFrom = programCpuSeconds(captureThreads);
    const double idleMixerFrom = mixerCpuSeconds();
    constexpr int IdleSeconds = 20;
    waitMs(IdleSeconds * 1000);
    const double idleCpu = (programCpuSeconds(captureThreads) - idleFrom) / IdleSeconds * 100;
    const double idleMixerCpu = (mixerCpuSeconds() - idleMixerFrom) / IdleSeconds * 100;

    // A user's click on a program that has been idle.
    std::size_t from = clock.sampleCount();
    const Clock::time_point click1 = Clock::now();
    Clock::time_point click = click1;
    const double repeatFrom = programCpuSeconds(captureThreads);
    const double repeatMixerFrom = mixerCpuSeconds();
    QTest::mouseClick(c1, Qt::LeftButton);
    {
        QEventLoop untilLastTick;
        QObject::connect(&loop->repeatTimer(), &Timer::tick, &untilLastTick, [&] {
            if (ticks >= Repeats - 1)
                untilLastTick.quit();
        });
        untilLastTick.exec();
    }
    const double repeatSeconds = std::chrono::duration<double>(Clock::now() - click).count();
    const double repeatCpu = (programCpuSeconds(captureThreads) - repeatFrom) / repeatSeconds * 100;
    const double repeatMixerCpu = (mixerCpuSeconds() - repeatMixerFrom) / repeatSeconds * 100;
    // Stop before the 21st start: only the 20 measured starts are heard.
    const qint64 helloLength = loop->phraseLength();
    waitMs(static_cast<int>(helloLength) + 300);
    const std::size_t repeatsEnd = clock.sampleCount();
    // Another phrase clicked while the first repeats, in one of its gaps.
    std::size_t clickFrom = clock.sampleCount();
    click = Clock::now();
    QTest::mouseClick(c2, Qt::LeftButton);
    waitMs(600);
    const double clickWhileRepeating = firstSoundAfter(clock, clickFrom, click, 50);
    loop->release(RepeatLoop::StopReason::User);
    waitMs(500);
    // Only the 20 repeats of the first phrase.
    const Result ours = analyse(clock, from, click1, static_cast<double>(helloLength + PauseMs),
                                leadMs, repeatsEnd);

    // The shipped phrase and a 44.1 kHz one, clicked on an idle player.
    waitMs(2000);
    clickFrom = clock.sampleCount();
    click = Clock::now();
    QTest::mouseClick(c2, Qt::LeftButton);
    waitMs(400);
    const double clickIdle441 = firstSoundAfter(clock, clickFrom, click, 50);
    loop->release(RepeatLoop::StopReason::User);
    waitMs(2000);

    from = clock.sampleCount();
    click = Clock::now();
    QProcess::execute(
        QStringLiteral("bash"),
        {QStringLiteral("-c"),
         QStringLiteral("for i in $(seq %1); do paplay \"$0\"; sleep 1; done").arg(Repeats),
         phrase});
    waitMs(300);
    const Result shell = analyse(clock, from, click, lengthMs + PauseMs, leadMs);

    // The same 20 plays rendered into one file ahead of time.
    const QString rendered = env.file(QStringLiteral("rendered.wav"));
    QProcess::execute(QStringLiteral("sox"),
                      {phrase, rendered, QStringLiteral("pad"), QStringLiteral("0"),
                       QString::number(PauseMs / 1000.0), QStringLiteral("repeat"),
                       QString::number(Repeats - 1)});
    from = clock.sampleCount();
    click = Clock::now();
    QProcess::execute(QStringLiteral("paplay"), {rendered});
    waitMs(300);
    const Result sox = analyse(clock, from, click, lengthMs + PauseMs, leadMs);
    clock.stop();
    stopLoad(loadPids);

    const QByteArray server = qgetenv("PARLAVO_SOUND_SERVER");
    std::printf("%d repeats of %s (%.0f ms) with a %d ms pause, measured at the server's "
                "output%s%s\n",
                Repeats, qPrintable(phrase.section('/', -1)), lengthMs, PauseMs,
                server.isEmpty() ? "" : qPrintable(" (" + QString::fromLocal8Bit(server) + ")"),
                load ? qPrintable(QStringLiteral(", %1 busy loops running").arg(2 * cores)) : "");
    if (journal)
        std::printf("the training journal keeps what plays\n");
    std::printf("%-26s %6s %9s %9s %9s %10s %12s\n", "", "starts", "err mean", "err p95", "err max",
                "drift", "first sound");
    std::printf("%-26s %6s %9s %9s %9s %10s %12s\n", "", "", "(ms)", "(ms)", "(ms)", "(ms)",
                "(ms)");
    print("Parlavo (click on C1)", ours);
    print("paplay + sleep 1 loop", shell);
    print("sox-rendered, paplay", sox);
    std::printf("click -> first sound, 44.1 kHz phrase, idle player:      %6.1f ms\n",
                clickIdle441);
    std::printf("click -> first sound, 44.1 kHz phrase, while C1 repeats: %6.1f ms\n",
                clickWhileRepeating);
    std::printf("processor time, %% of a core: idle %.2f (audio-mixer thread %.2f), "
                "repeating %.2f (audio-mixer thread %.2f)\n",
                idleCpu, idleMixerCpu, repeatCpu, repeatMixerCpu);
    return ours.found == Repeats ? 0 : 1;
}
