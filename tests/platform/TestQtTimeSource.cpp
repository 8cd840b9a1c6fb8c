// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtTimeSource.h"
#include "Timer.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using namespace std::chrono_literals;

// The production timer keeps its grid: time spent in a tick handler, or a
// late wake, does not push the following ticks back.
class TestQtTimeSource : public QObject {
    Q_OBJECT
private slots:
    void ticksKeepToTheirGridWhateverTheHandlerCosts();
};

void TestQtTimeSource::ticksKeepToTheirGridWhateverTheHandlerCosts()
{
    QtTimeSource time;
    std::unique_ptr<Timer> timer(time.createTimer(nullptr));
    QElapsedTimer clock;
    QList<qint64> ticks;
    connect(timer.get(), &Timer::tick, [&] {
        ticks << clock.nsecsElapsed() / 1'000'000;
        QThread::msleep(12); // a slow handler
        if (ticks.size() == 25)
            timer->setEnabled(false);
    });
    timer->setInterval(20ms);
    clock.start();
    timer->setEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 25, 5000);
    for (int i = 0; i < ticks.size(); ++i)
        QVERIFY2(ticks[i] >= 20 * (i + 1), qPrintable(QStringLiteral("tick %1 early").arg(i)));
    // Re-armed from each handler's end, 25 ticks would take 800 ms.
    QVERIFY2(ticks.last() < 600, QByteArray::number(ticks.last()));
}

QTEST_GUILESS_MAIN(TestQtTimeSource)
#include "TestQtTimeSource.moc"
