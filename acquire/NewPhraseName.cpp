// SPDX-License-Identifier: GPL-3.0-or-later
#include "NewPhraseName.h"

#include <QFile>
#include <QRegularExpression>

namespace NewPhraseName {

namespace {
// Linux file systems allow 255 bytes in one name.
constexpr qsizetype maxFileNameBytes = 255;
} // namespace

// The checks run in order and the first failing one gives the message; an empty name gets no intro
// line.
std::optional<QString> problem(const QString& name)
{
    const QString intro =
        QStringLiteral("The name \"%1\" cannot be used for a phrase file.").arg(name);
    const QChar lf(10);
    if (name.isEmpty())
        return QStringLiteral("You must type a new name or press cancel.");
    if (name.contains(QLatin1Char('/')))
        return intro + lf + QStringLiteral("Please type a name without \"/\".");
    if (name.startsWith(QLatin1Char('.')))
        return intro + lf +
               QStringLiteral("Please type a name that does not begin with a full stop.");
    for (const QChar c : name) {
        // This rejects, for example, a tab or a line break.
        if (c.category() == QChar::Other_Control)
            return intro + lf + QStringLiteral("Please type a name without control characters.");
    }
    // This matches temp1 and temp42, but not temp, Temp1 or temp1a.
    static const QRegularExpression backupName(QStringLiteral("^temp[0-9]+$"));
    if (backupName.match(name).hasMatch())
        return intro + lf +
               QStringLiteral("Names like temp1 are kept for the backups of your phrases.");
    // The limit is counted in the bytes of the encoded name including ".wav": a 251-byte name
    // passes (255 bytes) and a 252-byte name fails.
    if (QFile::encodeName(name + QStringLiteral(".wav")).size() > maxFileNameBytes)
        return intro + lf + QStringLiteral("Please type a shorter name.");
    return std::nullopt;
}

} // namespace NewPhraseName
