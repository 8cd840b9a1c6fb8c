// SPDX-License-Identifier: GPL-3.0-or-later
// The training journal after a year of heavy use: 365 days x 8 phrases x 50
// stretches (146 000) and a missed lesson a day. Prints the file's size, what
// one write costs on such a file, and how long the journal window takes to
// open with its 30-day chart (and to show the whole year), medians of 9.
// Then a busy day: the window opened on a quiet day and on a day with 500
// and 5000 attempts heard (a radio in the room), with the memory it took.
//
//   QT_QPA_PLATFORM=offscreen build/bench/journal_bench [days]
#include "JournalDatabase.h"
#include "JournalKeeper.h"
#include "JournalService.h"
#include "JournalWindow.h"
#include "JournalWriter.h"
#include "RepeatLoop.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int Phrases = 8;
constexpr int StretchesPerPhrasePerDay = 50;
const QTimeZone Zone("Europe/Berlin");

// Until the window shows what it read, on its reader's thread, last.
void settle(const JournalWindow& window)
{
    while (window.isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Fills the journal in one transaction: the figures are about reading and
// single writes, not about how fast a year can be typed in.
bool fill(const QString& path, const QDate& lastDay, int days)
{
    JournalDatabase db(path, QStringLiteral("fill"));
    if (!db.openForWriting().ok())
        return false;
    QSqlDatabase sql = QSqlDatabase::database(QStringLiteral("fill"));
    sql.transaction();
    QSqlQuery insert(sql);
    insert.prepare(QStringLiteral(
        "INSERT INTO stretch (start_ms, end_ms, mark_ms, utc_offset, phrase, file, slot, source,"
        " ending, pause_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery missed(sql);
    missed.prepare(QStringLiteral("INSERT INTO missed_lesson (start_ms, end_ms, utc_offset,"
                                  " phrase, slot, why) VALUES (?, ?, ?, ?, ?, ?)"));
    std::mt19937 random(7);
    const QStringList names{"Hello",        "Here Kitty Kitty", "Hey Cutie", "Pretty Bird",
                            "Wolf Whistle", "Charge Whistle",   "Rooster",   "Good Morning"};
    for (int d = days - 1; d >= 0; --d) {
        const QDate date = lastDay.addDays(-d);
        const qint64 dayStart = QDateTime(date, QTime(7, 0), Zone).toMSecsSinceEpoch();
        qint64 t = dayStart;
        for (int i = 0; i < Phrases * StretchesPerPhrasePerDay; ++i) {
            const int slot = static_cast<int>(random() % Phrases) + 1;
            const qint64 length = 20'000 + static_cast<qint64>(random() % 100'000);
            insert.addBindValue(t);
            insert.addBindValue(t + length);
            insert.addBindValue(t + length);
            insert.addBindValue(3600);
            insert.addBindValue(names[slot - 1]);
            insert.addBindValue(QStringLiteral("/home/owner/.local/share/avilo/") +
                                names[slot - 1] + QStringLiteral(".wav"));
            insert.addBindValue(slot);
            insert.addBindValue(i % 3 == 0 ? QStringLiteral("lesson") : QStringLiteral("hand"));
            insert.addBindValue(QStringLiteral("stop button"));
            insert.addBindValue(1000);
            if (!insert.exec())
                return false;
            t += length + 15'000;
        }
        missed.addBindValue(dayStart + 3'600'000);
        missed.addBindValue(dayStart + 4'500'000);
        missed.addBindValue(3600);
        missed.addBindValue(QStringLiteral("Hello"));
        missed.addBindValue(1);
        missed.addBindValue(QStringLiteral("not running"));
        if (!missed.exec())
            return false;
    }
    return sql.commit();
}

qint64 sizeOnDisk(const QString& path)
{
    qint64 size = 0;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        size += QFileInfo(path + suffix).size();
    return size;
}

// The process's resident memory, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A journal of a quiet week, and `attempts` heard today between 07:00 and
// 19:00, each with its clip on the disk, as listening leaves them.
bool fillBusyDay(const QString& path, const QDate& today, int attempts)
{
    if (!fill(path, today, 7))
        return false;
    const QString heard = QFileInfo(path).absolutePath() + QStringLiteral("/heard");
    QDir().mkpath(heard);
    JournalDatabase db(path, QStringLiteral("busy"));
    if (!db.openForWriting().ok())
        return false;
    QSqlDatabase sql = QSqlDatabase::database(QStringLiteral("busy"));
    sql.transaction();
    const qint64 from = QDateTime(today, QTime(7, 0), Zone).toMSecsSinceEpoch();
    const QStringList names{"Hello", "Pretty Bird", QString()};
    for (int i = 0; i < attempts; ++i) {
        Journal::HeardAttempt h;
        h.startMs = from + static_cast<qint64>(i) * 12 * 3'600'000 / std::max(1, attempts);
        h.lengthMs = 600 + (i * 37) % 1800;
        h.utcOffsetSecs = 3600;
        h.phrase = names[i % names.size()];
        h.score = (i % 100) / 100.0;
        h.clip = heard + QStringLiteral("/%1.flac").arg(i);
        h.clipBytes = 4;
        QFile clip(h.clip);
        if (!clip.open(QIODevice::WriteOnly) || clip.write("fLaC") != 4)
            return false;
        if (db.addHeard(h) == 0)
            return false;
    }
    return sql.commit();
}

struct BusyDay {
    double openMs = 0;
    double reloadMs = 0;
    double grownMb = 0;
};

// The window opened on today with `attempts` heard, painted; then read again
// as it is each time the writer adds an attempt. Medians of 5; the memory
// the first window took.
BusyDay openOnBusyDay(TestEnvironment& env, const QDate& today, int attempts)
{
    const QString folder = env.root.path() + QStringLiteral("/busy-%1").arg(attempts);
    const QString path = JournalService::pathIn(folder);
    if (!fillBusyDay(path, today, attempts)) {
        std::fprintf(stderr, "could not fill %s\n", qPrintable(path));
        std::exit(2);
    }
    RepeatLoop loop(env.fakeAudio, env.time, env.settings);
    JournalWriter writer(path, env.time);
    env.time.setZone(Zone);
    JournalKeeper keeper(writer, loop, env.settings, env.time);
    writer.flush();
    AppContext context = env.context();
    std::vector<double> open, reload, grown;
    QElapsedTimer timer;
    for (int run = 0; run < 5; ++run) {
        const double before = residentMb();
        timer.start();
        auto* window = new JournalWindow(context, writer, keeper);
        window->show();
        QCoreApplication::processEvents();
        settle(*window);
        window->grab();
        open.push_back(timer.nsecsElapsed() / 1e6);
        // The first window on the day: later ones reuse what it freed.
        if (run == 0)
            grown.push_back(residentMb() - before);
        timer.restart();
        window->reload();
        settle(*window);
        window->grab();
        reload.push_back(timer.nsecsElapsed() / 1e6);
        delete window;
        QCoreApplication::processEvents();
    }
    return {median(open), median(reload), grown.front()};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : 365;
    TestEnvironment env;
    const QDate today(2026, 12, 14);
    env.time = FakeTimeSource(QDateTime(today, QTime(20, 0), Zone));
    const QString path = JournalService::pathIn(env.programDir);

    QElapsedTimer timer;
    timer.start();
    if (!fill(path, today, days)) {
        std::fprintf(stderr, "could not fill %s\n", qPrintable(path));
        return 2;
    }
    const double fillSecs = timer.elapsed() / 1000.0;
    {
        // A writer opening the file checkpoints and checks it, as a start does.
        JournalDatabase db(path, QStringLiteral("reopen"));
        timer.restart();
        db.openForWriting();
        const double openMs = timer.nsecsElapsed() / 1e6;
        std::vector<double> begin, mark, end;
        const qint64 now = env.time.now().toMSecsSinceEpoch();
        for (int i = 0; i < 200; ++i) {
            Journal::Stretch s;
            s.startMs = now + i * 1000;
            s.phrase = QStringLiteral("Hello");
            s.file = QStringLiteral("/x/Hello.wav");
            s.slot = 1;
            timer.restart();
            const qint64 id = db.beginStretch(s);
            begin.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            db.markStretch(id, s.startMs + 500);
            mark.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            db.endStretch(id, s.startMs + 900, Journal::Ending::StopButton);
            end.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("journal: %d days, %d stretches, filled in %.1f s\n", days,
                    days * Phrases * StretchesPerPhrasePerDay + 200, fillSecs);
        std::printf("opening for writing (check, recovery): %.1f ms\n", openMs);
        std::printf("one write on this file, median of 200: begin %.2f ms, mark %.2f ms, "
                    "end %.2f ms (on the journal's own thread)\n",
                    median(begin), median(mark), median(end));
    }
    std::printf("on disk: %.1f MB (goal < 50 MB)\n", sizeOnDisk(path) / 1e6);

    AppContext context = env.context();
    // One writer at a time, as in the program: the busy days below have
    // their own.
    auto writer = std::make_unique<JournalWriter>(path, env.time);
    RepeatLoop loop(env.fakeAudio, env.time, env.settings);
    env.time.setZone(Zone);
    auto keeper = std::make_unique<JournalKeeper>(*writer, loop, env.settings, env.time);
    writer->flush();
    std::vector<double> month, year;
    for (int run = 0; run < 9; ++run) {
        timer.restart();
        auto* window = new JournalWindow(context, *writer, *keeper);
        window->form().spanChoice->setCurrentIndex(JournalWindow::LastMonth);
        window->show();
        QCoreApplication::processEvents();
        settle(*window);
        window->grab();
        month.push_back(timer.nsecsElapsed() / 1e6);
        if (window->shownDays().size() != 30) {
            std::fprintf(stderr, "the window did not show 30 days\n");
            return 2;
        }
        timer.restart();
        window->form().spanChoice->setCurrentIndex(JournalWindow::ChosenSpan);
        window->form().spanFrom->setDate(today.addDays(-364));
        settle(*window);
        window->grab();
        year.push_back(timer.nsecsElapsed() / 1e6);
        delete window;
    }
    std::printf("window open with its 30-day chart, painted: median %.1f ms (goal < 200 ms)\n",
                median(month));
    std::printf("the whole year shown: median %.1f ms\n", median(year));
    keeper.reset();
    writer.reset();

    const BusyDay quiet = openOnBusyDay(env, today, 0);
    std::printf("a quiet day: window open, painted: median %.1f ms; read again %.1f ms; "
                "memory +%.1f MB\n",
                quiet.openMs, quiet.reloadMs, quiet.grownMb);
    for (int attempts : {500, 5000}) {
        const BusyDay busy = openOnBusyDay(env, today, attempts);
        std::printf("%d attempts heard today: window open, painted: median %.1f ms (%+.1f ms on "
                    "a quiet day, goal < 200); read again %.1f ms; memory +%.1f MB\n",
                    attempts, busy.openMs, busy.openMs - quiet.openMs, busy.reloadMs, busy.grownMb);
    }
    return 0;
}
