// SPDX-License-Identifier: GPL-3.0-or-later
// How exactly a phrase repeats: 20 plays with a 1 s pause through Parlavo's
// own player, and the same through paplay in a shell loop with sleep 1,
// both captured at the sound server's output in one run.
//
//   eval "$(scripts/sound-server start)"; build/bench/repeat_bench [phrase.wav]
#include "PhraseSlots.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "RepeatLoop.h"
#include "ServerClock.h"
#include "SettingsStore.h"
#include "SharedState.h"
#include "Timer.h"
#include "WaveDevice.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <sndfile.h>

namespace {

constexpr int Repeats = 20;
constexpr int PauseMs = 1000;
using Clock = ServerClock::Clock;

struct Result {
    double meanError = 0, p95Error = 0, maxError = 0, drift = 0, firstSoundMs = 0;
    int found = 0;
};

// Starts of sounds: above the threshold after at least 300 ms below it.
std::vector<long long> onsets(const std::vector<float>& s, std::size_t from)
{
    std::vector<long long> found;
    const long long quietNeeded = ServerClock::Rate * 3 / 10;
    long long quiet = quietNeeded;
    for (std::size_t i = from; i < s.size(); ++i) {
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
               double expectedMs, double leadMs)
{
    Result r;
    const auto starts = onsets(clock.samples(), from);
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
    std::printf("%-22s %6d %9.2f %9.2f %9.2f %10.1f %12.1f\n", name, r.found, r.meanError,
                r.p95Error, r.maxError, r.drift, r.firstSoundMs);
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
    const QString phrase = argc > 1
                               ? QString::fromLocal8Bit(argv[1])
                               : QStringLiteral(PARLAVO_SOURCE_DIR "/resources/phrases/12341.wav");
    const auto [leadMs, lengthMs] = leadAndLength(phrase);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("avilo.ini")));
    PhraseSlots::write(settings, 1, QStringLiteral("Hello"), phrase);

    ServerClock clock;
    if (!clock.start()) {
        std::fprintf(stderr, "cannot record the server's output\n");
        return 2;
    }

    PulseWaveAudio audio;
    QtTimeSource time;
    SharedState state;
    auto player = audio.createDevice();
    RepeatLoop loop(*player, time, settings, state);
    Timer* t1 = &loop.repeatTimer();
    loop.setPause(PauseMs);
    int ticks = 0;
    QObject::connect(t1, &Timer::tick, [&] { ++ticks; });
    // As a user's click comes: to a program that has been idle a while.
    QTest::qWait(4000);

    std::size_t from = clock.samples().size();
    Clock::time_point click = Clock::now();
    state.curSlot = 1;
    loop.playit();
    while (ticks < Repeats - 1)
        QTest::qWait(5);
    QTest::qWait(static_cast<int>(state.playLen) + 300);
    loop.stopAndRelease();
    QTest::qWait(300);
    const Result ours =
        analyse(clock, from, click, static_cast<double>(state.playLen + PauseMs), leadMs);

    from = clock.samples().size();
    click = Clock::now();
    QProcess::execute(
        QStringLiteral("bash"),
        {QStringLiteral("-c"),
         QStringLiteral("for i in $(seq %1); do paplay \"$0\"; sleep 1; done").arg(Repeats),
         phrase});
    QTest::qWait(300);
    const Result shell = analyse(clock, from, click, lengthMs + PauseMs, leadMs);
    clock.stop();

    std::printf("%d repeats of %s (%.0f ms) with a %d ms pause, measured at the server's output\n",
                Repeats, qPrintable(phrase.section('/', -1)), lengthMs, PauseMs);
    std::printf("%-22s %6s %9s %9s %9s %10s %12s\n", "", "starts", "err mean", "err p95", "err max",
                "drift", "first sound");
    std::printf("%-22s %6s %9s %9s %9s %10s %12s\n", "", "", "(ms)", "(ms)", "(ms)", "(ms)",
                "(ms)");
    print("Parlavo player", ours);
    print("paplay + sleep 1 loop", shell);
    return ours.found == Repeats ? 0 : 1;
}
