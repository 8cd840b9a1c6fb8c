// SPDX-License-Identifier: GPL-3.0-or-later
// What clean phrases cost: the time to measure a 10-minute phrase's loudness
// (WAV and MP3), and the processor time of the recorder's level meter while
// a tone plays into the microphone.
//
//   eval "$(scripts/sound-server start)"
//   build/bench/clean_phrases_bench
#include "AppContext.h"
#include "InputLevelPanel.h"
#include "LoudnessMeasurement.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "TestEnvironment.h"
#include "WaveFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sndfile.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

namespace {
// Sums the user and system processor time the whole process has used so far, in seconds, with the
// microseconds added separately and then scaled. Only the difference between two calls is
// meaningful.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Ten minutes of speech-like mono sound: syllables of 250 ms with gaps,
// mostly at a third of the loudest one's level.
bool writeSpeechLike(const QString& path)
{
    // For writing, libsndfile needs the rate, channel count and format set before sf_open.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // One second of samples, refilled and written for each of the 600 seconds, so the memory used
    // stays at one second's worth.
    std::vector<float> samples(44100);
    for (int second = 0; second < 600; ++second) {
        for (int i = 0; i < 44100; ++i) {
            // Each second holds three slots of 14700 samples, which is a third of a second each.
            // The first 11025 samples (250 ms) of a slot sound and the last 3675 are silent.
            const int inSyllable = i % 14700;
            // Only the first syllable of every seventh second (seconds 0, 7, 14 and so on) is at
            // 0.6. Every other syllable is at 0.2, a third of that level.
            const double level = (second % 7 == 0 && i < 14700) ? 0.6 : 0.2;
            // A half-sine envelope rises and falls over the 250 ms syllable. The carrier moves
            // with the slot number i / 14700 (0, 1 or 2): 180, 220 and then 260 Hz.
            samples[std::size_t(i)] =
                inSyllable < 11025
                    ? float(level * std::sin(M_PI * inSyllable / 11025.0) *
                            std::sin(2 * M_PI * (180 + 40 * (i / 14700)) * i / 44100.0))
                    : 0.0f;
        }
        sf_write_float(file, samples.data(), sf_count_t(samples.size()));
    }
    sf_close(file);
    return true;
}

// A negative format selects the speech-like mono file. Any other value is handed to
// WaveFixtures::writeTone as the format of a 10-minute, 440 Hz, 44.1 kHz stereo tone at 0.3.
void measureTenMinutes(const QString& path, int format, const char* what)
{
    const bool written =
        format < 0 ? writeSpeechLike(path)
                   : WaveFixtures::writeTone(path, 10 * 60 * 1000, 440, 44100, 2, format, 0, 0.3);
    if (!written) {
        qInfo("%s: could not write the file", what);
        return;
    }
    // The clock starts only after the file is written, so the figure covers the loudness
    // measurement alone.
    QElapsedTimer clock;
    clock.start();
    const std::optional<Loudness> loudness = LoudnessMeasurement::ofFile(path);
    // When the measurement gives no result, both figures are printed as 0.0.
    qInfo("10-minute %s, 44.1 kHz: %lld ms (%.4f LUFS, %.4f dBTP)", what, clock.elapsed(),
          loudness ? loudness->lufs : 0.0, loudness ? loudness->truePeakDb : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEnvironment env;
    measureTenMinutes(env.root.filePath(QStringLiteral("speech.wav")), -1, "speech-like mono WAV");
    measureTenMinutes(env.root.filePath(QStringLiteral("long.wav")), 0,
                      "steady tone, stereo WAV (every block near the peak: the slowest case)");
    measureTenMinutes(env.root.filePath(QStringLiteral("long.mp3")),
                      SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "steady tone, stereo MP3");

    // The meter figures need a private sound server. Without PULSE_SERVER the program stops here,
    // after the three loudness figures.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        qInfo("no private sound server: meter not measured");
        return 0;
    }
    PulseWaveAudio audio;
    QtTimeSource time;
    AppContext context = env.context(audio, time);
    const QString tone = env.root.filePath(QStringLiteral("tone.wav"));
    // The tone lasts 12 s, which covers the 0.5 s settling wait plus the 10 s that are measured.
    WaveFixtures::writeTone(tone, 12000, 440, 48000, 1, 0, 0, 0.3);
    const int seconds = 10;
    // The first pass runs without the panel and gives the baseline. The second adds the
    // InputLevelPanel, so the difference between the two figures is the cost of the meter.
    for (const bool meter : {false, true}) {
        QWidget window;
        // The panel is parented to the window, so it is deleted with the window at the end of each
        // pass.
        InputLevelPanel* panel = meter ? new InputLevelPanel(context, 320, &window) : nullptr;
        window.show();
        QProcess feed;
        feed.start(QStringLiteral("paplay"),
                   {QStringLiteral("-d"), QStringLiteral("micsink"), tone});
        // The first half second, while playback starts, is left out of the measurement.
        QTest::qWait(500);
        const double before = processorSeconds();
        QTest::qWait(seconds * 1000);
        const double used = processorSeconds() - before;
        // The result is processor seconds over wall seconds. For example, 0.2 s used in 10 s
        // prints 2.00 % of one core.
        qInfo("%s: %.2f %% of one core", meter ? "recorder's level meter" : "without it",
              100.0 * used / seconds);
        // The player is killed and reaped so that the next pass does not measure the previous
        // pass's playback.
        feed.kill();
        feed.waitForFinished();
        Q_UNUSED(panel);
    }
    return 0;
}
