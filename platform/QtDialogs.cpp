// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace {

// One button: the label shown, the answer it returns, and the role Qt uses to place it.
struct ButtonSpec {
    QString text;
    Answer answer;
    QMessageBox::ButtonRole role;
};

std::vector<ButtonSpec> buttonsFor(MessageButtons set)
{
    using R = QMessageBox::ButtonRole;
    // Labels are looked up in the "QtDialogs" translation context.
    const auto tr = [](const char* s) { return QApplication::translate("QtDialogs", s); };
    switch (set) {
    case MessageButtons::OkCancel:
        // The order of each list sets the order of the answers, and message() counts defaultButton
        // into it as an index.
        return {{tr("OK"), Answer::Ok, R::AcceptRole},
                {tr("Cancel"), Answer::Cancel, R::RejectRole}};
    case MessageButtons::AbortRetryIgnore:
        return {{tr("&Abort"), Answer::Abort, R::RejectRole},
                {tr("&Retry"), Answer::Retry, R::AcceptRole},
                {tr("&Ignore"), Answer::Ignore, R::AcceptRole}};
    case MessageButtons::YesNoCancel:
        return {{tr("&Yes"), Answer::Yes, R::YesRole},
                {tr("&No"), Answer::No, R::NoRole},
                {tr("Cancel"), Answer::Cancel, R::RejectRole}};
    case MessageButtons::YesNo:
        return {{tr("&Yes"), Answer::Yes, R::YesRole}, {tr("&No"), Answer::No, R::NoRole}};
    case MessageButtons::RetryCancel:
        return {{tr("&Retry"), Answer::Retry, R::AcceptRole},
                {tr("Cancel"), Answer::Cancel, R::RejectRole}};
    case MessageButtons::CancelTryAgainContinue:
        return {{tr("Cancel"), Answer::Cancel, R::RejectRole},
                {tr("&Try Again"), Answer::TryAgain, R::AcceptRole},
                {tr("&Continue"), Answer::Continue, R::AcceptRole}};
    // Ok, and any value not listed, fall through to a single OK button.
    case MessageButtons::Ok:
        break;
    }
    return {{tr("OK"), Answer::Ok, R::AcceptRole}};
}

QMessageBox::Icon iconFor(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    // None, and any value not listed, give no icon.
    return QMessageBox::NoIcon;
}

} // namespace

Answer QtDialogs::message(QWidget* parent, const QString& title, const QString& text,
                          MessageStyle style)
{
    // On the heap and watched: a parent that goes away while the box is open
    // takes the box with it.
    QPointer<QMessageBox> box =
        new QMessageBox(iconFor(style.icon), title, text, QMessageBox::NoButton,
                        parent ? parent : QApplication::activeWindow());
    // Every button is a custom one, added in list order; Qt places each by its role, so the order
    // on screen can differ from the list.
    const auto specs = buttonsFor(style.buttons);
    std::vector<QAbstractButton*> buttons;
    for (const auto& spec : specs)
        buttons.push_back(box->addButton(spec.text, spec.role));
    // defaultButton is an index into the list; an index out of range leaves Qt to choose the
    // default.
    const auto defaultIndex = static_cast<std::size_t>(style.defaultButton);
    if (defaultIndex < buttons.size())
        box->setDefaultButton(qobject_cast<QPushButton*>(buttons[defaultIndex]));
    // The box is modal and runs its own event loop; if the parent is deleted meanwhile, the box
    // goes with it and the QPointer reads null.
    box->exec();
    QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
    for (std::size_t i = 0; clicked && i < buttons.size(); ++i) {
        if (clicked == buttons[i]) {
            delete box;
            return specs[i].answer;
        }
    }
    // Deleting through a null pointer does nothing, so this line holds whether or not the box
    // still exists.
    delete box;
    // Closed with Escape or the close box: the cancelling answer of the set.
    for (const auto& spec : specs) {
        // The first button with a reject or no role answers: Cancel for OkCancel, No for YesNo,
        // Abort for AbortRetryIgnore.
        if (spec.role == QMessageBox::RejectRole || spec.role == QMessageBox::NoRole)
            return spec.answer;
    }
    // Only a set with neither role, such as the lone OK, reaches here, and it gives its first
    // answer.
    return specs.front().answer;
}

QString QtDialogs::openFile(const QString& title, const QString& filter, const QString& initialDir)
{
    // A filter shows as its description alone ("Wavs *.wav"), its pattern kept
    // in brackets for the dialog.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, initialDir, filter,
                                        nullptr, QFileDialog::HideNameFilterDetails);
}

QString QtDialogs::saveFile(const QString& title, const QString& filter,
                            const QString& suggestedPath)
{
    // With no active window the dialog opens without a parent; the result is an empty string when
    // the user cancels.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, filter);
}
