// SPDX-License-Identifier: GPL-3.0-or-later
#include "TitleMarquee.h"

#include "Timer.h"

using namespace std::chrono_literals;

TitleMarquee::TitleMarquee(Timer& moveCap, Timer& stepTimer, QObject* parent)
    : QObject(parent), m_moveCap(moveCap), m_stepTimer(stepTimer)
{
    // moveCap only starts passes and ends the marquee; stepTimer produces each title in between.
    m_moveCap.setInterval(100ms);
    m_stepTimer.setInterval(145ms);
    connect(&m_moveCap, &Timer::tick, this, &TitleMarquee::onMoveCap);
    connect(&m_stepTimer, &Timer::tick, this, &TitleMarquee::step);
}

QString TitleMarquee::makersNotice()
{
    return QStringLiteral("Parlavo, the talking-bird trainer, (c) 2026 the Parlavo team");
}

QString TitleMarquee::text()
{
    const auto blanks = [](int n) { return QString(n, QLatin1Char(' ')); };
    return blanks(11) + QStringLiteral("Parlavo!") + blanks(3) + QStringLiteral("Version 3.0") +
           blanks(37) + QStringLiteral("Welcome!!!") + blanks(2) +
           QStringLiteral(
               "By the way, you can press F1 at any time to get context sensitive help!") +
           blanks(5) + makersNotice() + blanks(2);
}

void TitleMarquee::start()
{
    m_pass = 1;
    m_k = 0;
    m_moveCap.setEnabled(true);
}

void TitleMarquee::onMoveCap()
{
    // moveCap keeps ticking during a pass, and those ticks are ignored.
    if (m_k > 0)
        return; // a pass is running; a tick never starts another
    // start sets m_pass to 1, and each pass raises it by one, so the final title follows once two
    // passes are done.
    if (m_pass > 2) {
        emit titleChanged(finalTitle());
        m_moveCap.setEnabled(false);
        return;
    }
    ++m_pass;
    m_k = 1;
    // The first title appears on this tick rather than 145 ms later.
    step();
    m_stepTimer.setEnabled(true);
}

void TitleMarquee::step()
{
    const int length = static_cast<int>(m_text.size());
    // A text of 10 characters gives titles for k = 1 to 9, each one a character shorter. The tick
    // at k = 10 shows nothing and ends the pass.
    if (m_k >= length) {
        // The wait after the last step is over: the pass has ended.
        m_k = 0;
        m_stepTimer.setEnabled(false);
        return;
    }
    emit titleChanged(m_text.mid(m_k - 1, length - m_k));
    ++m_k;
}
