// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Message boxes and the file dialog answered from a script. Every box shown
// is recorded; a question with no scripted answer, or an answer left over at
// the end, is a failure the test reports through verify().
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString title;
        QString text;
        MessageStyle style;
        const QWidget* parent = nullptr; // the window that asked; null: the active one
    };

    struct FileAsked {
        QString title;
        QString filter;
        QString initialDir;
    };

    void willAnswer(Answer answer) { m_answers.enqueue(answer); }
    void willChooseFile(const QString& path) { m_files.enqueue(path); }

    using Dialogs::message;
    Answer message(QWidget* parent, const QString& title, const QString& text,
                   MessageStyle style) override;
    QString openFile(const QString& title, const QString& filter,
                     const QString& initialDir) override;
    // Answered from the same script as openFile.
    QString saveFile(const QString& title, const QString& filter,
                     const QString& suggestedPath) override;

    const QList<Shown>& shown() const { return m_shown; }
    const QList<FileAsked>& filesAsked() const { return m_filesAsked; }
    // Empty when every question had its answer and every answer was used.
    QStringList problems() const;

private:
    QQueue<Answer> m_answers;
    QQueue<QString> m_files;
    QList<Shown> m_shown;
    QList<FileAsked> m_filesAsked;
    QStringList m_unscripted;
};

// A style as a failed comparison prints it.
char* toString(const MessageStyle& style);
