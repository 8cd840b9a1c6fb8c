// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of Parlavo against a bare Qt window built in the same binary (the
// same libraries are loaded for both): time from process start to the first
// window shown and to the main window shown, the processor time spent until
// the first window, and peak memory. Parlavo is measured on a first start
// (fresh settings and data folders) and on a later start (folders left by a
// first start). Runs alternate, so a load that comes and goes hits both.
//
//   build/bench/startup_bench [runs] [--large-value]
//   build/bench/startup_bench [runs] --bad-row [bytes]
//
// --large-value: the later starts find a 10 MB value in the settings file.
// --bad-row: starts that find a lesson row of that many bytes (10 MB unless
// given) that cannot be read: the time to the box that reports it, and from
// SIGTERM then to the end of the program; against the same with a short row.
#include "ParlavoApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

long long monotonicUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// From the kernel's count for this process image: getrusage's maximum would
// carry the parent's peak across fork and exec.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// In the child: report the first window shown and the main window (Form1)
// shown, then quit.
class ShownReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() ||
            !static_cast<QWidget*>(watched)->isWindow())
            return false;
        if (!m_first) {
            m_first = true;
            std::printf("first %lld cpu %.1f rss %ld\n", monotonicUs(), cpuMs(), peakRssKb());
        }
        if (watched->objectName() == QLatin1String("Form1") && !m_main) {
            m_main = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("main %lld cpu %.1f rss %ld\n", monotonicUs(), cpuMs(),
                                peakRssKb());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_first = false;
    bool m_main = false;
};

void watchWindows()
{
    qApp->installEventFilter(new ShownReporter);
}

// In the child: report the first message box shown, and stay.
class BoxReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_shown && qobject_cast<QMessageBox*>(watched)) {
            m_shown = true;
            std::printf("box %lld\n", monotonicUs());
            std::fflush(stdout);
        }
        return false;
    }

private:
    bool m_shown = false;
};

void watchBoxes()
{
    qApp->installEventFilter(new BoxReporter);
}

struct Sample {
    double firstMs = 0, mainMs = 0, firstCpuMs = 0;
    long firstRssKb = 0, mainRssKb = 0;
};

Sample runChild(const QString& mode, const QString& home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    child.setProcessEnvironment(env);
    const long long started = monotonicUs();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    child.waitForFinished(30000);
    const QByteArray out = child.readAllStandardOutput();
    long long first = 0, main = 0;
    Sample s;
    std::sscanf(out.constData(), "first %lld cpu %lf rss %ld\nmain %lld cpu %*f rss %ld", &first,
                &s.firstCpuMs, &s.firstRssKb, &main, &s.mainRssKb);
    s.firstMs = (first - started) / 1000.0;
    s.mainMs = (main - started) / 1000.0;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Summary {
    double first, main, cpu, rssMb, mainRssMb;
};

Summary summarize(const std::vector<Sample>& samples)
{
    std::vector<double> first, main, cpu;
    long rss = 0, mainRss = 0;
    for (const Sample& s : samples) {
        first.push_back(s.firstMs);
        main.push_back(s.mainMs);
        cpu.push_back(s.firstCpuMs);
        rss = std::max(rss, s.firstRssKb);
        mainRss = std::max(mainRss, s.mainRssKb);
    }
    return {median(first), median(main), median(cpu), rss / 1024.0, mainRss / 1024.0};
}

void report(const char* name, const Summary& s, const Summary& bare)
{
    std::printf("%-22s %8.1f %5.2fx %8.1f %5.2fx %8.1f %5.2fx %7.1f %5.2fx %7.1f\n", name, s.first,
                s.first / bare.first, s.main, s.main / bare.main, s.cpu, s.cpu / bare.cpu, s.rssMb,
                s.rssMb / bare.rssMb, s.mainRssMb);
}

// Time to the report box, and from SIGTERM to the end; negative: never.
struct BoxSample {
    double boxMs = -1, endMs = -1;
};

BoxSample runBoxChild(const QString& home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    child.setProcessEnvironment(env);
    const long long started = monotonicUs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--parlavo-box")});
    BoxSample s;
    QByteArray out;
    while (monotonicUs() - started < 60'000'000LL && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
        long long box = 0;
        if (std::sscanf(out.constData(), "box %lld", &box) == 1) {
            s.boxMs = (box - started) / 1000.0;
            break;
        }
    }
    const long long terminated = monotonicUs();
    child.terminate();
    if (child.waitForFinished(10000))
        s.endMs = (monotonicUs() - terminated) / 1000.0;
    else
        child.kill();
    child.waitForFinished();
    return s;
}

void writeBadRow(const QString& home, qsizetype bytes)
{
    QFile ini(home + QStringLiteral("/config/avilo/avilo.ini"));
    if (ini.open(QIODevice::Append))
        ini.write("\n[lessons]\nlesson1=on|1111111|25:61|15|1|" +
                  QByteArray(std::max<qsizetype>(0, bytes - 22), 'x') + "\n");
}

int badRowBench(int runs, qsizetype bytes)
{
    QTemporaryDir shortRow, longRow;
    runChild(QStringLiteral("--parlavo"), shortRow.path());
    runChild(QStringLiteral("--parlavo"), longRow.path());
    writeBadRow(shortRow.path(), 30);
    writeBadRow(longRow.path(), bytes);
    std::vector<double> shortBox, shortEnd, longBox, longEnd;
    int never = 0;
    for (int i = 0; i < runs; ++i) {
        const BoxSample a = runBoxChild(shortRow.path());
        const BoxSample b = runBoxChild(longRow.path());
        for (const BoxSample& s : {a, b})
            never += s.boxMs < 0 || s.endMs < 0;
        shortBox.push_back(a.boxMs);
        shortEnd.push_back(a.endMs);
        longBox.push_back(b.boxMs);
        longEnd.push_back(b.endMs);
    }
    std::printf("medians of %d runs each; -1: no box within 60 s, or no end within 10 s of "
                "SIGTERM (%d runs)\n",
                runs, never);
    std::printf("%-28s %12s %22s\n", "bad lesson row", "box ms", "SIGTERM to end ms");
    std::printf("%-28s %12.1f %22.1f\n", "30 bytes", median(shortBox), median(shortEnd));
    std::printf("%-28s %12.1f %22.1f\n", qPrintable(QStringLiteral("%1 bytes").arg(bytes)),
                median(longBox), median(longEnd));
    return never == 0 ? 0 : 1;
}

void writeLargeValue(const QString& home)
{
    QFile ini(home + QStringLiteral("/config/avilo/avilo.ini"));
    if (ini.open(QIODevice::Append))
        ini.write("\n[import]\nlastdir=" + QByteArray(10 * 1024 * 1024, 'x') + "\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--parlavo") == 0) {
        qAddPreRoutine(watchWindows);
        return runParlavo(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--parlavo-box") == 0) {
        qAddPreRoutine(watchBoxes);
        return runParlavo(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.setObjectName(QStringLiteral("Form1"));
        window.installEventFilter(new ShownReporter);
        window.resize(342, 338);
        window.show();
        return QApplication::exec();
    }

    QCoreApplication app(argc, argv);
    int runs = 5;
    bool largeValue = false;
    qsizetype badRow = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large-value") == 0)
            largeValue = true;
        else if (std::strcmp(argv[i], "--bad-row") == 0)
            badRow = i + 1 < argc && std::atoll(argv[i + 1]) > 0 ? std::atoll(argv[++i])
                                                                 : 10 * 1024 * 1024;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    if (badRow > 0)
        return badRowBench(runs, badRow);

    QTemporaryDir used;
    runChild(QStringLiteral("--parlavo"), used.path()); // leaves what a first start leaves
    if (largeValue)
        writeLargeValue(used.path());
    std::vector<Sample> first, later, bare;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir fresh;
        first.push_back(runChild(QStringLiteral("--parlavo"), fresh.path()));
        later.push_back(runChild(QStringLiteral("--parlavo"), used.path()));
        bare.push_back(runChild(QStringLiteral("--bare"), fresh.path()));
    }
    const Summary b = summarize(bare);
    std::printf("medians of %d runs each%s; the ratio is to the bare window\n", runs,
                largeValue ? ", later starts with a 10 MB value in the settings" : "");
    std::printf("%-22s %15s %15s %15s %14s %7s\n", "", "first window ms", "main window ms",
                "CPU ms to first", "peak RSS MiB", "at main");
    report("Parlavo, first start", summarize(first), b);
    report("Parlavo, later start", summarize(later), b);
    report("bare Qt window", b, b);
    return 0;
}
