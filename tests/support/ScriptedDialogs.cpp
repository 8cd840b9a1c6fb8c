// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"

#include <QByteArray>

Answer ScriptedDialogs::message(QWidget* parent, const QString& title, const QString& text,
                                MessageStyle style)
{
    // Recorded before the script is checked, so an unanswered box still appears in shown().
    m_shown.append({title, text, style, parent});
    if (m_answers.isEmpty()) {
        m_unscripted.append(QStringLiteral("unscripted message: ") + text);
        // An unscripted question answers Cancel and is noted, so problems() reports it.
        return Answer::Cancel;
    }
    return m_answers.dequeue();
}

QString ScriptedDialogs::openFile(const QString& title, const QString& filter,
                                  const QString& initialDir)
{
    m_filesAsked.append({title, filter, initialDir});
    if (m_files.isEmpty()) {
        m_unscripted.append(QStringLiteral("unscripted file dialog: ") + title);
        // With no scripted path, the caller gets an empty path.
        return {};
    }
    return m_files.dequeue();
}

QString ScriptedDialogs::saveFile(const QString& title, const QString& filter,
                                  const QString& suggestedPath)
{
    // Shares openFile's queue and log; the suggested path is kept in FileAsked's initialDir.
    return openFile(title, filter, suggestedPath);
}

// Unscripted questions come first, then counts of leftovers, e.g. two unused answers add "2
// message answer(s) left unused".
QStringList ScriptedDialogs::problems() const
{
    QStringList all = m_unscripted;
    if (!m_answers.isEmpty())
        all.append(QStringLiteral("%1 message answer(s) left unused").arg(m_answers.size()));
    if (!m_files.isEmpty())
        all.append(QStringLiteral("%1 file answer(s) left unused").arg(m_files.size()));
    return all;
}

char* toString(const MessageStyle& style)
{
    // The enums print as numbers; qstrdup gives the new[]-allocated string that QTest's toString
    // convention expects.
    return qstrdup(QByteArray("buttons ") + QByteArray::number(int(style.buttons)) + " icon " +
                   QByteArray::number(int(style.icon)) + " default " +
                   QByteArray::number(int(style.defaultButton)));
}
