// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QObject>
#include <QString>

struct AppContext;
class QWidget;

// Plays a heard attempt's clip for the journal window, one at a time: a
// clip replaces the one before.
class JournalClipPlayer : public QObject {
    Q_OBJECT
public:
    JournalClipPlayer(AppContext& context, QWidget* window);

    // Says so when the clip cannot be played.
    void play(const Journal::HeardAttempt& heard);
    // Stops the sound when it is this clip's.
    void stopIfPlaying(const QString& clip);

signals:
    // A heard clip began to play, this long.
    void clipPlayed(qint64 lengthMs);

private:
    AppContext& m_context;
    QWidget* m_window;
    QString m_playing; // the clip last handed to the sound
};
