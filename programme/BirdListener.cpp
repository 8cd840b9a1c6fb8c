// SPDX-License-Identifier: GPL-3.0-or-later
#include "BirdListener.h"

#include "AttemptDetector.h"
#include "ClipStore.h"
#include "ListeningAudio.h"
#include "PhraseMatcher.h"
#include "TimeSource.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {
constexpr int Rate = ListeningInput::Rate;
// A block that arrives this much later or earlier than its samples say
// (a suspend, a stalled server) starts a new reckoning of time.
constexpr qint64 ClockJumpMs = 2000;

qint64 samplesToMs(int64_t samples)
{
    // Integer division truncates toward zero, so sub-millisecond remainders are dropped.
    return samples * 1000 / Rate;
}
} // namespace

class BirdListener::Worker {
public:
    using Deliver = std::function<void(Journal::HeardAttempt)>;

    Worker(ListeningAudio& audio, ClipStore& clips, Deliver deliver)
        : m_audio(audio), m_clips(clips), m_deliver(std::move(deliver)), m_thread([this] { run(); })
    {
    }

    // The flag is set under the lock so that run's wait sees it. The join waits out an item being
    // worked on; items still queued are not worked.
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // On the sound system's thread: never waits for the work.
    void push(const float* samples, std::size_t count, qint64 endMs)
    {
        // A block without samples becomes count zeros, so samplesFed and the time reckoning still
        // advance by its length.
        Item item{Item::Sound, {}, endMs};
        if (samples)
            item.samples.assign(samples, samples + count);
        else
            item.samples.assign(count, 0.0f);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queuedSamples += count;
            // The limit in samples is LongestBacklogMs * Rate / 1000. End before Begin drops the
            // detector and makes a new one with fresh anchors, so the kept block starts a new
            // reckoning. Begin and End items already queued stay in their order.
            if (m_queuedSamples > std::size_t(LongestBacklogMs) * Rate / 1000) {
                // Far behind: what waits is dropped whole, and with it any
                // attempt under way, rather than memory growing for ever.
                std::erase_if(m_queue, [](const Item& i) { return i.kind == Item::Sound; });
                m_queue.push_back({Item::End, {}, 0});
                m_queue.push_back({Item::Begin, {}, 0});
                m_queuedSamples = count;
            }
            m_queue.push_back(std::move(item));
        }
        m_wake.notify_one();
    }

    void begin(const QList<Phrase>& phrases)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // run() reads the phrases when it takes each item, not from the item, so the latest
            // begin's list serves any Begin still waiting.
            m_wantedPhrases = phrases;
            m_queue.push_back({Item::Begin, {}, 0});
        }
        m_wake.notify_one();
    }

    void end()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back({Item::End, {}, 0});
        }
        m_wake.notify_one();
    }

    void settle()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // run() signals m_idle each time round its loop, so this returns once every queued item
        // has been taken and the last one worked.
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    struct Item {
        enum Kind { Sound, Begin, End } kind;
        std::vector<float> samples;
        qint64 endMs;
    };
    struct Anchor {
        int64_t sample;
        qint64 ms;
    };

    void run()
    {
        // Named, so that its share of the processor shows in a process list.
        pthread_setname_np(pthread_self(), "listening");
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            // Cleared and signalled before waiting, so settle() wakes as soon as the queue is
            // empty and work is done.
            m_busy = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            Item item = std::move(m_queue.front());
            m_queue.pop_front();
            if (item.kind == Item::Sound)
                m_queuedSamples -= std::min(m_queuedSamples, item.samples.size());
            // Copied under the lock, so work() has a list that begin() cannot change while
            // unlocked.
            const QList<Phrase> phrases = m_wantedPhrases;
            m_busy = true;
            // Unlocked during work, so push() on the sound system's thread only waits for the
            // queue itself.
            lock.unlock();
            work(item, phrases);
            lock.lock();
        }
    }

    void work(const Item& item, const QList<Phrase>& phrases)
    {
        switch (item.kind) {
        case Item::Begin:
            loadPhrases(phrases);
            // A new detector counts samples from zero, so anchors from the previous one no longer
            // apply and are cleared.
            m_detector = std::make_unique<AttemptDetector>();
            m_anchors.clear();
            break;
        case Item::End:
            // An attempt still under way is dropped with the detector.
            m_detector.reset();
            break;
        case Item::Sound:
            // Sound before any Begin, or after End, is ignored.
            if (!m_detector)
                break;
            // Reckoned before feeding, so samplesFed() is this block's first sample.
            reckon(item);
            m_detector->feed(item.samples.data(), item.samples.size());
            for (HeardAttempt& attempt : m_detector->takeAttempts())
                keep(attempt);
            break;
        }
    }

    // Which wall-clock time each sample stands for, from when blocks arrive.
    void reckon(const Item& item)
    {
        const int64_t first = m_detector->samplesFed();
        // The time of the block's first sample: its end time less its length.
        const qint64 heardMs = item.endMs - samplesToMs(int64_t(item.samples.size()));
        // For example, a block whose first sample the anchors put at 10000 ms but which was heard
        // at 13000 ms gets a new anchor.
        if (m_anchors.empty() || std::abs(heardMs - msAt(first)) > ClockJumpMs)
            m_anchors.push_back({first, heardMs});
    }

    qint64 msAt(int64_t sample) const
    {
        // Anchors are pushed with growing samplesFed(), so the last one at or before the sample
        // wins; the first serves samples before it.
        Anchor anchor = m_anchors.front();
        for (const Anchor& a : m_anchors) {
            if (a.sample <= sample)
                anchor = a;
        }
        return anchor.ms + samplesToMs(sample - anchor.sample);
    }

    void loadPhrases(const QList<Phrase>& phrases)
    {
        QList<QDateTime> stamps;
        for (const Phrase& p : phrases)
            stamps.append(QFileInfo(p.path).lastModified());
        // Phrases are reloaded only when there is no matcher yet, the list changed, or any file's
        // modification time changed.
        if (m_matcher && phrases == m_loaded && stamps == m_stamps)
            return;
        m_matcher = std::make_unique<PhraseMatcher>();
        m_loaded = phrases;
        m_stamps = stamps;
        for (const Phrase& p : phrases) {
            std::optional<MonoSound> sound = m_audio.readPhrase(p.path, LongestPhraseMs);
            // An unreadable phrase still takes its place, and is never named.
            m_matcher->addPhrase(sound ? sound->samples : std::vector<float>{},
                                 sound ? sound->rate : Rate);
        }
    }

    void keep(HeardAttempt& attempt)
    {
        Journal::HeardAttempt heard;
        heard.startMs = msAt(attempt.startSample);
        heard.lengthMs = samplesToMs(attempt.endSample - attempt.startSample);
        const std::vector<double> likeness = m_matcher->similarities(
            attempt.samples, std::size_t(attempt.startSample - attempt.firstKeptSample));
        if (!likeness.empty()) {
            const auto best = std::max_element(likeness.begin(), likeness.end());
            heard.score = *best;
            // The index follows the loaded order used by addPhrase; a negative one names no
            // phrase, though the best score is still kept.
            const int named = PhraseMatcher::named(likeness);
            if (named >= 0)
                heard.phrase = m_loaded.at(named).name;
        }
        const ClipStore::Added clip = m_clips.add(heard.startMs, [&](const QString& path) {
            // The samples are moved into the clip, as the attempt is not used after this.
            return m_audio.writeClip(path, {std::move(attempt.samples), Rate});
        });
        heard.clip = clip.path;
        heard.clipBytes = clip.bytes;
        m_deliver(heard);
    }

    ListeningAudio& m_audio;
    ClipStore& m_clips;
    const Deliver m_deliver;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Item> m_queue;
    std::size_t m_queuedSamples = 0;
    QList<Phrase> m_wantedPhrases;
    bool m_busy = false;
    bool m_quit = false;

    // The thread's own.
    std::unique_ptr<AttemptDetector> m_detector;
    std::unique_ptr<PhraseMatcher> m_matcher;
    QList<Phrase> m_loaded;
    QList<QDateTime> m_stamps;
    std::vector<Anchor> m_anchors;

    std::thread m_thread; // last: it starts once everything above is made
};

BirdListener::BirdListener(ListeningAudio& audio, ClipStore& clips, const TimeSource& time,
                           QObject* parent)
    : QObject(parent), m_audio(audio),
      m_worker(std::make_unique<Worker>(audio, clips,
                                        [this](Journal::HeardAttempt heard) {
                                            // Queued, so deliver() and heard() run on the thread
                                            // this object lives on, not the worker's.
                                            QMetaObject::invokeMethod(
                                                this, [this, heard] { deliver(heard); },
                                                Qt::QueuedConnection);
                                        })),
      m_time(time)
{
}

BirdListener::~BirdListener()
{
    setListening(false);
    // The thread ends before the object its deliveries are queued to.
    m_worker.reset();
}

void BirdListener::setPhrases(const QList<Phrase>& phrases)
{
    m_phrases = phrases;
}

void BirdListener::setListening(bool on)
{
    // An unchanged state does nothing, so no extra Begin or End is queued.
    if (on == isListening())
        return;
    if (!on) {
        m_input->stop();
        m_input.reset();
        m_worker->end();
        return;
    }
    // Begin is queued before the input starts, so it comes before the first block pushed.
    m_worker->begin(m_phrases);
    m_input = m_audio.createInput();
    m_input->start(
        [worker = m_worker.get()](const float* samples, std::size_t count, qint64 endMs) {
            worker->push(samples, count, endMs);
        });
}

void BirdListener::settle()
{
    m_worker->settle();
}

void BirdListener::deliver(Journal::HeardAttempt attempt)
{
    // The zone's offset at the attempt's own instant, so a daylight-saving change is taken for
    // that moment.
    attempt.utcOffsetSecs = m_time.zone().offsetFromUtc(
        QDateTime::fromMSecsSinceEpoch(attempt.startMs, QTimeZone::utc()));
    emit heard(attempt);
}
