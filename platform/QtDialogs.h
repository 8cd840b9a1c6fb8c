// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

// Modal message boxes and the file dialogs, over the window that asks or
// else the active window.
class QtDialogs : public Dialogs {
public:
    using Dialogs::message;
    Answer message(QWidget* parent, const QString& title, const QString& text,
                   MessageStyle style) override;
    QString openFile(const QString& title, const QString& filter,
                     const QString& initialDir) override;
    QString saveFile(const QString& title, const QString& filter,
                     const QString& suggestedPath) override;
};
