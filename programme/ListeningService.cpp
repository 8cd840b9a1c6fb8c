// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListeningService.h"

#include "AppContext.h"
#include "BirdListener.h"
#include "ClipStore.h"
#include "JournalWriter.h"
#include "PhraseLibrary.h"
#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "WaveAudio.h"

ListeningService::ListeningService(AppContext& context, RepeatLoop& loop, JournalWriter& journal,
                                   ListeningPolicy::Inputs inputs, QObject* parent)
    : QObject(parent), m_context(context), m_journal(journal)
{
    // The listener exists only when the sound system offers listening audio. Otherwise m_listener
    // stays empty, and follow() only passes the microphone state on.
    if (ListeningAudio* audio = context.audio.listening()) {
        m_listener = std::make_unique<BirdListener>(*audio, journal.clips(), context.time);
        connect(m_listener.get(), &BirdListener::heard, this,
                [this](const Journal::HeardAttempt& heard) {
                    // The clip budget is read from the settings at each heard attempt, so a
                    // changed limit applies from the next attempt on. It is converted to bytes for
                    // addHeard: 50 megabytes becomes 52428800.
                    const qint64 megabytes =
                        m_context.settings.value(SettingKeys::listenClipsMegabytes());
                    m_journal.addHeard(heard, megabytes * 1024 * 1024);
                });
    }
    // The policy gets this service as its parent, so Qt deletes it along with the service.
    m_policy = new ListeningPolicy(context.settings, context.time, loop, std::move(inputs), this);
    connect(m_policy, &ListeningPolicy::microphoneChanged, this, &ListeningService::follow);
    // Applies the policy's present state at once, so the listener starts open or closed as the
    // policy says.
    follow(m_policy->microphoneOpen());
}

ListeningService::~ListeningService()
{
    // The microphone closes before anything it feeds goes.
    if (m_listener)
        m_listener->setListening(false);
}

QString ListeningService::clipFolderIn(const QString& programDir)
{
    return ClipStore::folderIn(programDir);
}

QString ListeningService::prompt() const
{
    if (!m_policy->microphoneOpen())
        return {};
    return QStringLiteral("Mic on: listening to your bird");
}

void ListeningService::follow(bool open)
{
    if (m_listener) {
        if (open) {
            // The phrases are read again on every opening, so slot names and files changed while
            // the microphone was closed reach the listener. The slots are numbered from 1 to
            // PhraseSlots::Count.
            QList<BirdListener::Phrase> phrases;
            for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
                phrases.append({m_context.phrases.name(slot), m_context.phrases.file(slot)});
            m_listener->setPhrases(phrases);
        }
        m_listener->setListening(open);
    }
    // This is emitted even when there is no listener, so the window still follows the policy.
    emit microphoneChanged(open);
}
