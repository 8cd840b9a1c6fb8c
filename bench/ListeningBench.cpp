// SPDX-License-Identifier: GPL-3.0-or-later
// Listening: the attempt detector and the phrase matcher over the corpus that
// bench/make-listening-corpus.sh makes, fed as fast as they go.
//
//   listening_bench [CORPUS]   (default: listening-corpus in the build folder)
//
// Prints detection recall and false events per hour at 20 and 10 dB SNR and
// on the noise alone, top-1 accuracy among the eight phrases, the share of
// unrelated words and whistles named as a phrase, and the processor time as a
// share of one core at real-time rate.
#include "AttemptDetector.h"
#include "PhraseMatcher.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Index 0..7 matches Truth::phrase and the matcher's phrase order, because main adds the reference
// recordings 1 to 8 in sequence.
const char* const PhraseNames[] = {
    "Hello",        "Here Kitty Kitty", "Hey Cutie", "Pretty Bird",
    "Wolf Whistle", "Charge Whistle",   "Rooster",   "Go ahead Punk, Make my Day"};

// Gives the processor time of the whole process. Only differences between two calls are used, to
// charge the detector and the matcher separately.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Returns the file as mono by averaging the channels. For example, a stereo frame (0.4, 0.2)
// becomes 0.3. The file's sample rate is returned through `rate`.
bool readMono(const std::string& path, std::vector<float>& out, int& rate)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return false;
    std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    out.assign(size_t(info.frames), 0.0f);
    for (sf_count_t i = 0; i < info.frames; ++i)
        for (int c = 0; c < info.channels; ++c)
            out[size_t(i)] += frames[size_t(i) * info.channels + c] / info.channels;
    rate = info.samplerate;
    return true;
}

// Describes one event from a truth file, with `at` and `length` in seconds. `kind` is compared
// against "phrase", "word" and "whistle" in report.
struct Truth {
    double at = 0, length = 0;
    std::string kind, what;
    // Holds -1 for anything that is not a phrase. This keeps words and whistles out of the top-1
    // count.
    int phrase = -1; // 0..7 for the phrases
};

// Describes one attempt the detector reported, with times in seconds. `named` is
// PhraseMatcher::named's answer, and report treats a negative value as unknown. `best`/`score` are
// the highest similarity, `second` is the runner-up, and `others` is the mean of all the non-best
// scores.
struct Heard {
    double at = 0, end = 0;
    int named = -1, best = -1;
    double score = 0, second = 0, others = 0;
};

// Each line holds tab-separated fields: start, length, kind, what. A missing file gives an empty
// list. A line whose numeric fields do not parse makes std::stod throw.
std::vector<Truth> readTruth(const std::string& path)
{
    std::vector<Truth> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Truth t;
        std::string at, length;
        std::getline(fields, at, '\t');
        std::getline(fields, length, '\t');
        std::getline(fields, t.kind, '\t');
        std::getline(fields, t.what, '\t');
        t.at = std::stod(at);
        t.length = std::stod(length);
        if (t.kind == "phrase")
            t.phrase = std::stoi(t.what) - 1;
        out.push_back(t);
    }
    return out;
}

struct Run {
    std::vector<Heard> heard;
    double seconds = 0, detectCpu = 0, matchCpu = 0;
};

// The input must be mono at the detector's own rate, or an empty Run is returned. Audio is fed in
// fixed blocks, and each block's processor time is split between detecting and matching.
Run listen(const std::string& path, const PhraseMatcher& matcher)
{
    Run run;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f || info.channels != 1 || info.samplerate != AttemptDetector::Rate) {
        std::fprintf(stderr, "cannot read %s as 16 kHz mono\n", path.c_str());
        if (f)
            sf_close(f);
        return run;
    }
    AttemptDetector detector;
    std::vector<float> block(1600); // 100 ms, as a sound server might hand it over
    sf_count_t got = 0;
    while ((got = sf_readf_float(f, block.data(), sf_count_t(block.size()))) > 0) {
        // Detector time covers both feeding the block and taking out the finished attempts.
        const double t0 = cpuSeconds();
        detector.feed(block.data(), size_t(got));
        auto attempts = detector.takeAttempts();
        const double t1 = cpuSeconds();
        for (const HeardAttempt& a : attempts) {
            // The offset tells the matcher how many kept samples come before the attempt's own
            // start.
            const auto scores =
                matcher.similarities(a.samples, size_t(a.startSample - a.firstKeptSample));
            Heard h;
            h.at = double(a.startSample) / AttemptDetector::Rate;
            h.end = double(a.endSample) / AttemptDetector::Rate;
            h.named = PhraseMatcher::named(scores);
            const auto best = std::max_element(scores.begin(), scores.end());
            h.best = int(best - scores.begin());
            h.score = *best;
            // With the best score removed, the rest holds the other seven scores. For example,
            // scores 0.9, 0.5 and five at 0.3 give second 0.5 and others (0.5 + 6 × 0.3) / 7 ≈
            // 0.33.
            std::vector<double> rest = scores;
            rest.erase(rest.begin() + h.best);
            h.second = *std::max_element(rest.begin(), rest.end());
            for (double r : rest)
                h.others += r / double(rest.size());
            run.heard.push_back(h);
        }
        const double t2 = cpuSeconds();
        run.detectCpu += t1 - t0;
        run.matchCpu += t2 - t1;
    }
    // The length counts from the samples actually fed, not from the file header.
    run.seconds = double(detector.samplesFed()) / AttemptDetector::Rate;
    sf_close(f);
    return run;
}

// A positive result is the seconds of overlap, and a negative one is the gap. For example, truth
// 10–11 s against heard 11.03–11.5 s gives -0.03.
double overlap(const Truth& t, const Heard& h)
{
    return std::min(t.at + t.length, h.end) - std::max(t.at, h.at);
}

// Matches each truth event to the heard attempts that touch it, then prints the recall, naming,
// false-event and processor figures.
void report(const char* title, const Run& run, const std::vector<Truth>& truth, bool dump)
{
    const double hours = run.seconds / 3600.0;
    std::map<std::string, int> events, found, named;
    int phrases = 0, top1 = 0, namedRight = 0, split = 0;
    std::vector<bool> used(run.heard.size(), false);
    for (const Truth& t : truth) {
        // Events that end after the audio fed are not counted.
        if (t.at + t.length > run.seconds)
            continue;
        ++events[t.kind];
        int bestHeard = -1;
        double most = 0.0;
        int overlapping = 0;
        for (size_t i = 0; i < run.heard.size(); ++i) {
            const double o = overlap(t, run.heard[i]);
            // Attempts up to 50 ms apart still count. Each one touched is marked used, so one
            // attempt can serve two events. An event touched by more than one attempt counts as
            // heard in pieces.
            if (o > -0.05) {
                used[i] = true;
                ++overlapping;
                // The first candidate is taken even if its overlap is negative. After that, only a
                // larger overlap replaces it.
                if (o > most || bestHeard < 0)
                    most = o, bestHeard = int(i);
            }
        }
        if (bestHeard < 0)
            continue;
        ++found[t.kind];
        split += overlapping > 1;
        const Heard& h = run.heard[size_t(bestHeard)];
        if (h.named >= 0)
            ++named[t.kind];
        if (t.phrase >= 0) {
            ++phrases;
            top1 += h.best == t.phrase;
            namedRight += h.named == t.phrase;
        }
        if (dump)
            std::printf("  %8.2f %-7s %-28s -> best %-28s %.2f (next %.2f, rest %.2f) %s\n", t.at,
                        t.kind.c_str(), t.phrase >= 0 ? PhraseNames[t.phrase] : t.what.c_str(),
                        PhraseNames[h.best], h.score, h.second, h.others,
                        h.named >= 0 ? "named" : "unknown");
    }
    // Attempts that touched no event are false. On the noise alone, with no truth, every attempt
    // counts as false.
    const auto falseEvents = std::count(used.begin(), used.end(), false);
    for (size_t i = 0; i < used.size() && dump; ++i)
        if (!used[i])
            std::printf("  %8.2f false event, %.2f s long, best %s %.2f\n", run.heard[i].at,
                        run.heard[i].end - run.heard[i].at, PhraseNames[run.heard[i].best],
                        run.heard[i].score);
    int all = 0, allFound = 0;
    for (const auto& [kind, n] : events)
        all += n, allFound += found[kind];
    std::printf("%s: %.2f h, %zu attempts heard\n", title, hours, run.heard.size());
    if (all > 0) {
        std::printf("  detection recall      %5.1f %%  (%d of %d; phrases %d/%d, words %d/%d, "
                    "whistles %d/%d; %d heard in pieces)\n",
                    100.0 * allFound / all, allFound, all, found["phrase"], events["phrase"],
                    found["word"], events["word"], found["whistle"], events["whistle"], split);
        std::printf("  top-1 among the eight %5.1f %%  (%d of %d heard; named right above the "
                    "threshold: %d)\n",
                    phrases ? 100.0 * top1 / phrases : 0.0, top1, phrases, namedRight);
        std::printf("  unrelated words named %5.1f %%  (%d of %d heard); other whistles named "
                    "%d of %d\n",
                    found["word"] ? 100.0 * named["word"] / found["word"] : 0.0, named["word"],
                    found["word"], named["whistle"], found["whistle"]);
    }
    std::printf("  false events          %5.1f per hour (%ld)\n", falseEvents / hours,
                long(falseEvents));
    // The share is processor seconds over audio seconds. For example, 36 s of processor time over
    // an hour of audio prints 1.000 %.
    std::printf(
        "  processor             %5.3f %% of one core (detector %.3f %%, matcher %.3f %%)\n",
        100.0 * (run.detectCpu + run.matchCpu) / run.seconds, 100.0 * run.detectCpu / run.seconds,
        100.0 * run.matchCpu / run.seconds);
}

} // namespace

int main(int argc, char** argv)
{
    // "--each" turns on the per-event listing. Any other argument replaces the corpus folder, and
    // the last one given wins.
    std::string corpus = PARLAVO_BINARY_DIR "/listening-corpus";
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--each")
            dump = true;
        else
            corpus = argv[i];
    }
    PhraseMatcher matcher;
    // The digit p is appended to the name, so reference p becomes phrase index p - 1. Any
    // unreadable reference stops the run.
    for (int p = 1; p <= 8; ++p) {
        std::vector<float> mono;
        int rate = 0;
        const std::string path =
            std::string(PARLAVO_SOURCE_DIR "/resources/phrases/1234") + char('0' + p) + ".wav";
        if (!readMono(path, mono, rate)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        matcher.addPhrase(mono, rate);
    }
    const auto truth = readTruth(corpus + "/truth-20.tsv");
    const auto truth10 = readTruth(corpus + "/truth-10.tsv");
    // Only the 20 dB truth is checked for being empty. An empty 10 dB truth leaves that report
    // with only the false-event and processor lines.
    if (truth.empty()) {
        std::fprintf(stderr, "no %s/truth-20.tsv: run bench/make-listening-corpus.sh first\n",
                     corpus.c_str());
        return 1;
    }
    report("noise alone", listen(corpus + "/noise.wav", matcher), {}, dump);
    report("20 dB SNR", listen(corpus + "/stream-20.wav", matcher), truth, dump);
    report("10 dB SNR", listen(corpus + "/stream-10.wav", matcher), truth10, dump);
    std::printf("goals: recall >= 95 %% at 20 dB, >= 85 %% at 10 dB; <= 2 false events per hour "
                "of noise; top-1 >= 80 %%; unrelated words named <= 10 %%; <= 3 %% of one core\n");
    return 0;
}
