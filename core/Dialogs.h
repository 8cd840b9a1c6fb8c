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

// A message box's buttons, left to right.
enum class MessageButtons {
    Ok,
    OkCancel,
    AbortRetryIgnore,
    YesNoCancel,
    YesNo,
    RetryCancel,
    CancelTryAgainContinue,
};

enum class MessageIcon { None, Critical, Question, Warning, Information };

// The button that Enter presses, counted from the left.
enum class DefaultButton { First, Second, Third };

// How a message box looks: its buttons, its icon and the button Enter
// presses.
struct MessageStyle {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    DefaultButton defaultButton = DefaultButton::First;

    friend bool operator==(const MessageStyle&, const MessageStyle&) = default;

    static const MessageStyle OkCancel;
    static const MessageStyle Critical;
    static const MessageStyle YesNoQuestion;
    static const MessageStyle Information;
    static const MessageStyle YesNoQuestionDefaultNo;
    static const MessageStyle InformationCancelTryAgainContinue;
};

inline constexpr MessageStyle MessageStyle::OkCancel{MessageButtons::OkCancel};
inline constexpr MessageStyle MessageStyle::Critical{MessageButtons::Ok, MessageIcon::Critical};
inline constexpr MessageStyle MessageStyle::YesNoQuestion{MessageButtons::YesNo,
                                                          MessageIcon::Question};
inline constexpr MessageStyle MessageStyle::Information{MessageButtons::Ok,
                                                        MessageIcon::Information};
inline constexpr MessageStyle MessageStyle::YesNoQuestionDefaultNo{
    MessageButtons::YesNo, MessageIcon::Question, DefaultButton::Second};
inline constexpr MessageStyle MessageStyle::InformationCancelTryAgainContinue{
    MessageButtons::CancelTryAgainContinue, MessageIcon::Information};

// Modal questions to the user.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A box that belongs to `parent`, the window that asks: the window
    // manager places it over that window and keeps it with it.
    virtual Answer message(QWidget* parent, const QString& title, const QString& text,
                           MessageStyle style) = 0;
    // A box over whichever window of the program is active.
    Answer message(const QString& title, const QString& text, MessageStyle style)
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
