// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Answers as the message-box numbering gives them.
enum class Answer {
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    TryAgain = 10,
    Continue = 11,
};

// Message-box styles: button set (low nibble), icon (16 critical, 32
// question, 48 warning, 64 information) and default button (256 second).
namespace MessageStyle {
constexpr int OkCancel = 1;
constexpr int Critical = 16;
constexpr int YesNoQuestion = 36;
constexpr int Information = 64;
constexpr int YesNoQuestionDefaultNo = 292;
} // namespace MessageStyle

// Modal questions to the user.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A box that belongs to `parent`, the window that asks: the window
    // manager places it over that window and keeps it with it.
    virtual Answer message(QWidget* parent, const QString& title, const QString& text,
                           int style) = 0;
    // A box over whichever window of the program is active.
    Answer message(const QString& title, const QString& text, int style)
    {
        return message(nullptr, title, text, style);
    }
    // The chosen path, or empty when the user cancelled.
    virtual QString openFile(const QString& title, const QString& filter,
                             const QString& initialDir) = 0;
    // Where to write a new file, or empty when the user cancelled. The
    // dialog asks before an existing file is replaced.
    virtual QString saveFile(const QString& title, const QString& filter,
                             const QString& suggestedPath) = 0;
};
