// SPDX-License-Identifier: GPL-3.0-or-later
#include "InformationOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

std::optional<int> answerInformationOptions(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;

    // A core application only for the parser: the real one comes later and
    // needs a display.
    int count = argc;
    QCoreApplication core(count, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Teaches a pet bird to talk: plays recorded phrases to it over and over."));
    // Qt's own single-dash options (-reverse, -style, -session, ...) must not
    // read as bundles of short options: "-reverse" is not "-v".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // Unknown arguments are left to Qt, which takes its own and ignores the rest.
    parser.parse(QCoreApplication::arguments());

    if (parser.isSet(version)) {
        std::fputs("parlavo " PARLAVO_VERSION "\n", stdout);
        return 0;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    return std::nullopt;
}
