// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class Timer;

// The main window's scrolling title: two passes of the welcome text, one
// character every 145 ms, then the plain title for the rest of the run.
// Each step is a timer tick, so the window answers the user throughout.
class TitleMarquee : public QObject {
    Q_OBJECT
public:
    // `moveCap` is the 100 ms marquee timer; `stepTimer` paces the steps.
    TitleMarquee(Timer& moveCap, Timer& stepTimer, QObject* parent = nullptr);

    static QString text();
    static QString finalTitle() { return QStringLiteral("Parlavo! Version 3.0"); }
    static QString makersNotice();

    void start();
    int pass() const { return m_pass; }

signals:
    void titleChanged(const QString& title);

private:
    void onMoveCap();
    void step();

    Timer& m_moveCap;
    Timer& m_stepTimer;
    const QString m_text = text();
    int m_pass = 1;
    int m_k = 0; // the step of the running pass; 0 when no pass runs
};
