// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListeningPolicy.h"

#include <QObject>
#include <memory>

struct AppContext;
class BirdListener;
class JournalWriter;
class RepeatLoop;

// Listening to the bird for as long as the program runs: the policy that
// says when the microphone may be open, the listener that hears, and the
// journal that keeps what it heard, with the clips in the journal's clip
// store (the program directory's "heard" folder).
class ListeningService : public QObject {
    Q_OBJECT
public:
    ListeningService(AppContext& context, RepeatLoop& loop, JournalWriter& journal,
                     ListeningPolicy::Inputs inputs, QObject* parent = nullptr);
    ~ListeningService() override;

    static QString clipFolderIn(const QString& programDir);

    ListeningPolicy& policy() { return *m_policy; }
    // None where the sound system cannot listen.
    BirdListener* listener() const { return m_listener.get(); }

    // The main window's words while the microphone is open, else empty.
    QString prompt() const;

signals:
    void microphoneChanged(bool open);

private:
    void follow(bool open);

    AppContext& m_context;
    JournalWriter& m_journal;
    std::unique_ptr<BirdListener> m_listener;
    ListeningPolicy* m_policy = nullptr;
};
