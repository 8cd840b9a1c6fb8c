// SPDX-License-Identifier: GPL-3.0-or-later
// Time from process start to the main window shown, and peak memory, for
// Parlavo and for a bare Qt window built in the same tree, in one run.
//
//   build/bench/startup_bench [runs]
#include "ParlavoApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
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

// In the child: report when the named window is first shown, then quit.
class ShownReporter : public QObject {
public:
    explicit ShownReporter(QString name) : m_name(std::move(name)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == m_name && !m_done) {
            m_done = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    rusage usage{};
                    getrusage(RUSAGE_SELF, &usage);
                    std::printf("shown %lld rss %ld\n", monotonicUs(), usage.ru_maxrss);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString m_name;
    bool m_done = false;
};

void watchForMainWindow()
{
    qApp->installEventFilter(new ShownReporter(QStringLiteral("Form1")));
}

struct Sample {
    double ms;
    long rssKb;
};

Sample runChild(const QString& mode)
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    child.setProcessEnvironment(env);
    const long long started = monotonicUs();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    child.waitForFinished(30000);
    long long shown = 0;
    long rss = 0;
    std::sscanf(child.readAllStandardOutput().constData(), "shown %lld rss %ld", &shown, &rss);
    return {(shown - started) / 1000.0, rss};
}

void report(const char* name, std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
    long rss = 0;
    for (const Sample& s : samples)
        rss = std::max(rss, s.rssKb);
    std::printf("%-16s %10.1f %10.1f %10.1f %12.1f\n", name, samples.front().ms,
                samples[samples.size() / 2].ms, samples.back().ms, rss / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--parlavo") == 0) {
        qAddPreRoutine(watchForMainWindow);
        return runParlavo(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.setObjectName(QStringLiteral("Form1"));
        window.installEventFilter(new ShownReporter(QStringLiteral("Form1")));
        window.resize(342, 338);
        window.show();
        return QApplication::exec();
    }

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<Sample> parlavo, bare;
    for (int i = 0; i < runs; ++i) {
        parlavo.push_back(runChild(QStringLiteral("--parlavo")));
        bare.push_back(runChild(QStringLiteral("--bare")));
    }
    std::printf("start to main window shown, %d runs each (first start: fresh settings)\n", runs);
    std::printf("%-16s %10s %10s %10s %12s\n", "", "min (ms)", "median", "max", "peak RSS (MiB)");
    report("Parlavo", parlavo);
    report("bare Qt window", bare);
    return 0;
}
