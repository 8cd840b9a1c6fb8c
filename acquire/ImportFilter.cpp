// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportFilter.h"

#include <QFileInfo>

namespace ImportFilter {

QString text()
{
    // The dialog shows each entry's description without its bracketed
    // patterns: the first reads "Wavs *.wav".
    return QStringLiteral("Wavs *.wav (*.wav);;"
                          "Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aiff);;"
                          "All files (*)");
}

QString refusal(const QString& path)
{
    return QStringLiteral("The file \"%1\" holds no sound Parlavo can play.")
               .arg(QFileInfo(path).fileName()) +
           QLatin1Char('\n') + QStringLiteral("The phrase was not changed.");
}

} // namespace ImportFilter
