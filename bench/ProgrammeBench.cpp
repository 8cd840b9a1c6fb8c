// SPDX-License-Identifier: GPL-3.0-or-later
// How exactly a programme keeps its timetable: a short programme (play 1,
// silence 3, two cycles) on the real timers and the real sound device, with
// the minute made 30 times shorter by this benchmark's own time source (the
// repeat timer T1 keeps real time). Phase starts are measured at the sound
// server's output and printed against the ideal timetable; the processor
// time the program uses during a silence (of 15 minutes) is measured too.
//
//   eval "$(scripts/sound-server start)"; build/bench/programme_bench [factor]
#include "LessonRunner.h"
#include "LessonTimetable.h"
#include "PhraseSlots.h"
#include "PlayList.h"
#include "PulseWaveAudio.h"
#include "QtDialogs.h"
#include "QtTimeSource.h"
#include "RepeatLoop.h"
#include "ScheduleRunner.h"
#include "ServerClock.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"
#include "SoundGate.h"
#include "Timer.h"
#include "WaveDevice.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sndfile.h>

namespace {

using Clock = ServerClock::Clock;
constexpr int Play = 1;
constexpr int Silence = 3;
constexpr int Cycles = 2;
// The processor time is taken in a longer silence: the output stream closes
// only after five seconds without sound, which a shortened three minutes
// barely outlast.
constexpr int LongSilence = 15;
constexpr int PauseMs = 1000;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Time that runs `factor` times faster than the steady clock. Its timers wake
// through a real timer of the program's own time source, so no timer of the
// benchmark's making stands in for the program's.
class FastTimeSource : public TimeSource {
public:
    FastTimeSource(double factor, TimeSource& real) : m_factor(factor), m_real(real) {}

    QDateTime now() const override
    {
        const double elapsedMs = (steadyNs() - m_origin) * m_factor / 1e6;
        return m_start.addMSecs(static_cast<qint64>(elapsedMs));
    }
    QTimeZone zone() const override { return m_real.zone(); }
    Timer* createTimer(QObject* parent) override { return new FastTimer(*this, parent); }

private:
    class FastTimer : public Timer {
    public:
        FastTimer(FastTimeSource& source, QObject* parent)
            : Timer(parent), m_source(source), m_wake(source.m_real.createTimer(this))
        {
            QObject::connect(m_wake, &Timer::tick, this, [this] {
                m_wake->setEnabled(false);
                if (monotonicNow() < m_deadline)
                    wakeAt(m_deadline);
                else
                    fire();
            });
        }

    protected:
        qint64 monotonicNow() const override
        {
            return static_cast<qint64>((steadyNs() - m_source.m_origin) * m_source.m_factor);
        }
        void wakeAt(qint64 deadlineNs) override
        {
            m_deadline = deadlineNs;
            const double realNs =
                std::max<double>(0, deadlineNs - monotonicNow()) / m_source.m_factor;
            m_wake->setEnabled(false);
            m_wake->setInterval(
                std::chrono::milliseconds(std::max<qint64>(1, std::ceil(realNs / 1e6))));
            m_wake->setEnabled(true);
        }
        void cancelWake() override { m_wake->setEnabled(false); }

    private:
        FastTimeSource& m_source;
        Timer* m_wake;
        qint64 m_deadline = 0;
    };

    double m_factor;
    TimeSource& m_real;
    qint64 m_origin = steadyNs();
    QDateTime m_start = QDateTime::currentDateTime();
};

double leadMs(const QString& path)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!f)
        return 0;
    std::vector<float> s(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    std::size_t first = 0;
    while (first < s.size() && std::fabs(s[first]) < 0.02f)
        ++first;
    return static_cast<double>(first / static_cast<std::size_t>(info.channels)) * 1000 /
           info.samplerate;
}

// The first sample at or after `from` that sounds.
long long firstSound(const std::vector<float>& s, long long from)
{
    for (long long i = std::max(0LL, from); i < static_cast<long long>(s.size()); ++i) {
        if (std::fabs(s[static_cast<std::size_t>(i)]) >= 0.02f)
            return i;
    }
    return -1;
}

// The last sounding sample before `to`.
long long lastSound(const std::vector<float>& s, long long to)
{
    for (long long i = std::min<long long>(to, static_cast<long long>(s.size())) - 1; i >= 0; --i) {
        if (std::fabs(s[static_cast<std::size_t>(i)]) >= 0.02f)
            return i;
    }
    return -1;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Waits in the event loop without polling, so that the wait itself costs
// no processor time worth measuring.
void idleFor(TimeSource& time, int milliseconds)
{
    QEventLoop loop;
    Timer* timer = time.createTimer(&loop);
    QObject::connect(timer, &Timer::tick, &loop, &QEventLoop::quit);
    timer->setInterval(std::chrono::milliseconds(milliseconds));
    timer->setEnabled(true);
    loop.exec();
}

// Percent of one core used by the whole process over `milliseconds`.
double cpuPercentOver(TimeSource& time, int milliseconds)
{
    const double cpuFrom = processCpuSeconds();
    const auto wallFrom = Clock::now();
    idleFor(time, milliseconds);
    return (processCpuSeconds() - cpuFrom) * 1000 / ms(Clock::now() - wallFrom) * 100;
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
    const double factor = argc > 1 ? std::atof(argv[1]) : 30.0;
    const QStringList files = {QStringLiteral(PARLAVO_SOURCE_DIR "/resources/phrases/12341.wav"),
                               QStringLiteral(PARLAVO_SOURCE_DIR "/resources/phrases/12347.wav")};
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("avilo.ini")));
    SettingsStore data(dir.filePath(QStringLiteral("data.ini")), SettingsStore::Access::OwnerOnly);
    PhraseSlots::write(settings, 1, QStringLiteral("Hello"), files[0]);
    PhraseSlots::write(settings, 2, QStringLiteral("Rooster"), files[1]);

    ServerClock clock;
    if (!clock.start()) {
        std::fprintf(stderr, "cannot record the server's output\n");
        return 2;
    }
    PulseWaveAudio audio;
    QtTimeSource realTime;
    FastTimeSource fastTime(factor, realTime);
    RepeatLoop loop(audio, realTime, settings);
    loop.setPause(PauseMs);
    PlayList list;
    list.replace({QStringLiteral("Hello"), QStringLiteral("Rooster")});
    ScheduleRunner runner(settings, fastTime, loop, list);
    // Lessons at other hours and the quiet hours' gate, as the program runs
    // them: their looks at the clock belong to what an idle program costs.
    Lesson later;
    later.start = QTime::currentTime().addSecs(6 * 3600);
    settings.apply(LessonTimetable::write({later}));
    QtDialogs dialogs;
    SoundGate gate(settings, data, realTime, loop);
    LessonRunner lessons(settings, realTime, loop, gate, dialogs, {});
    runner.setGate(&gate);

    std::vector<Clock::time_point> silenceAt;
    std::vector<Clock::time_point> phaseAt;
    bool finished = false;
    QObject::connect(&runner, &ScheduleRunner::phaseStarted,
                     [&] { phaseAt.push_back(Clock::now()); });
    QObject::connect(&runner, &ScheduleRunner::silenceStarted,
                     [&] { silenceAt.push_back(Clock::now()); });
    QObject::connect(&runner, &ScheduleRunner::finished, [&] { finished = true; });
    QTest::qWait(2000);

    const auto t0 = Clock::now();
    runner.start({Play, Silence, Cycles});
    while (!finished)
        QTest::qWait(20);
    QTest::qWait(3000);
    clock.stop();

    // Processor time during a silence, with the server's output no longer
    // recorded: from 40 % to 90 % of the first silence of a new run, after
    // its last repetition has ended.
    const double silenceMs = Silence * 60000.0 / factor;
    const double longSilenceMs = LongSilence * 60000.0 / factor;
    silenceAt.clear();
    list.replace({QStringLiteral("Hello"), QStringLiteral("Rooster")});
    runner.start({Play, LongSilence, Cycles});
    while (silenceAt.empty())
        QTest::qWait(20);
    idleFor(realTime, static_cast<int>(longSilenceMs * 0.4));
    const double silenceCpu = cpuPercentOver(realTime, static_cast<int>(longSilenceMs * 0.5));
    runner.leave();
    // For comparison: the same wait with the player released.
    idleFor(realTime, 500);
    const double releasedCpu = cpuPercentOver(realTime, static_cast<int>(longSilenceMs * 0.5));

    const std::vector<float> samples = clock.samples();
    // The first sample recorded after t0, found by its time.
    long long startIndex = 0;
    while (startIndex < static_cast<long long>(samples.size()) && clock.timeOf(startIndex) < t0)
        startIndex += 48;
    std::printf("Programme: play %d min, silence %d min, %d cycles; a minute lasts %.0f ms; "
                "pause %d ms\n",
                Play, Silence, Cycles, 60000.0 / factor, PauseMs);
    std::printf("%-8s %-8s %12s %12s %10s %12s\n", "phase", "phrase", "ideal (ms)", "heard (ms)",
                "error (ms)", "begun (ms)");
    double worst = 0;
    for (int k = 0; k <= Cycles; ++k) {
        const double idealMs = (k * (Play + Silence) * 60000.0 + k * 100.0) / factor;
        const long long from =
            startIndex + static_cast<long long>((idealMs - 20) * ServerClock::Rate / 1000);
        const long long index = firstSound(samples, from);
        const int file = k == 0 ? 0 : 1;
        const double heard = index < 0 ? NAN : ms(clock.timeOf(index) - t0) - leadMs(files[file]);
        worst = std::max(worst, std::fabs(heard - idealMs));
        // When the runner began the phase, before the phrase was opened.
        const double begun = ms(phaseAt[static_cast<std::size_t>(k)] - t0);
        std::printf("%-8d %-8s %12.1f %12.1f %10.1f %12.1f\n", k + 1,
                    file == 0 ? "Hello" : "Rooster", idealMs, heard, heard - idealMs, begun);
        if (k < Cycles) {
            const double silenceIdeal = idealMs + Play * 60000.0 / factor;
            const long long end =
                startIndex +
                static_cast<long long>((silenceIdeal + silenceMs * 0.9) * ServerClock::Rate / 1000);
            const long long last = lastSound(samples, end);
            std::printf("%-8s %-8s %12.1f %12.1f %10s  (last sound before the silence ends)\n",
                        "silence", "", silenceIdeal, ms(clock.timeOf(last) - t0), "");
        }
    }
    std::printf("processor during a silence: %.3f %% of one core (goal: under 0.1 %%)\n",
                silenceCpu);
    std::printf("processor idle with the player released, a lesson set for later: %.3f %% of one "
                "core (goal: under 0.1 %%)\n",
                releasedCpu);
    std::printf("worst phase start error: %.1f ms\n", worst);
    return worst <= 50 ? 0 : 1;
}
