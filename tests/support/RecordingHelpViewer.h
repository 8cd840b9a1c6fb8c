// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HelpViewer.h"

#include <QList>

// Keeps every request to the help viewer, for tests to compare.
class RecordingHelpViewer : public HelpViewer {
public:
    struct Request {
        QWidget* owner = nullptr;
        QString helpFile;
        HelpCommand command = HelpCommand::Contents;
        int context = 0;
    };

    void show(QWidget* owner, const QString& helpFile, HelpCommand command, int context) override
    {
        requests.append({owner, helpFile, command, context});
    }

    QList<Request> requests;
};
