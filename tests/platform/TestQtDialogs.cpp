// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// These declarations let the enums travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(MessageStyle)
Q_DECLARE_METATYPE(Answer)

namespace {

// Seen records what the box showed, captured just before the key is pressed.
struct Seen {
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
};

// Returns the first visible QMessageBox among the top-level widgets, or nullptr if none is open
// yet.
QMessageBox* openBox()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Shows a box of `style`, notes how it looks and presses `key` in it.
Answer showAndPress(MessageStyle style, Qt::Key key, Seen* seen)
{
    QtDialogs dialogs;
    // The lambda captures itself by reference to reschedule. It retries every 10 ms until the box
    // appears, so it relies on showAndPress not having returned.
    std::function<void()> answer = [&] {
        QMessageBox* box = openBox();
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            seen->buttons.append(b->text());
        seen->icon = box->icon();
        // An empty string stands for "no default button".
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, key);
    };
    // The first try is queued for the event loop, which runs while message() shows the box.
    QTimer::singleShot(0, answer);
    return dialogs.message(nullptr, QStringLiteral("Parlavo!"), QStringLiteral("Text"), style);
}

} // namespace

// Each style the program asks with, as the box looks and answers.
class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void aStyleMakesItsBox_data();
    void aStyleMakesItsBox();
};

void TestQtDialogs::aStyleMakesItsBox_data()
{
    QTest::addColumn<MessageStyle>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<Answer>("onEnter");
    QTest::addColumn<Answer>("onEscape");
    QTest::newRow("OK and Cancel")
        << MessageStyle::OkCancel << QStringList{"OK", "Cancel"} << int(QMessageBox::NoIcon) << "OK"
        << Answer::Ok << Answer::Cancel;
    QTest::newRow("critical: OK alone")
        << MessageStyle::Critical << QStringList{"OK"} << int(QMessageBox::Critical) << "OK"
        << Answer::Ok << Answer::Ok;
    QTest::newRow("information: OK alone")
        << MessageStyle::Information << QStringList{"OK"} << int(QMessageBox::Information) << "OK"
        << Answer::Ok << Answer::Ok;
    QTest::newRow("a question: Yes first")
        << MessageStyle::YesNoQuestion << QStringList{"&Yes", "&No"} << int(QMessageBox::Question)
        << "&Yes" << Answer::Yes << Answer::No;
    QTest::newRow("a question: No first")
        << MessageStyle::YesNoQuestionDefaultNo << QStringList{"&Yes", "&No"}
        << int(QMessageBox::Question) << "&No" << Answer::No << Answer::No;
    QTest::newRow("information: Cancel, Try Again, Continue")
        << MessageStyle::InformationCancelTryAgainContinue
        << QStringList{"Cancel", "&Try Again", "&Continue"} << int(QMessageBox::Information)
        << "Cancel" << Answer::Cancel << Answer::Cancel;
}

void TestQtDialogs::aStyleMakesItsBox()
{
    QFETCH(MessageStyle, style);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);
    QFETCH(QString, defaultButton);
    QFETCH(Answer, onEnter);
    QFETCH(Answer, onEscape);
    Seen seen;
    // Return triggers the default button, so its answer is checked against onEnter.
    QCOMPARE(showAndPress(style, Qt::Key_Return, &seen), onEnter);
    // The order on screen is the platform's, by the buttons' roles.
    seen.buttons.sort();
    buttons.sort();
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.defaultButton, defaultButton);
    // A fresh Seen keeps the Escape run from adding buttons to the list compared above.
    Seen escaped;
    QCOMPARE(showAndPress(style, Qt::Key_Escape, &escaped), onEscape);
}

// QTEST_MAIN is used, not the GUI-less variant, because message boxes need a QApplication.
QTEST_MAIN(TestQtDialogs)
#include "TestQtDialogs.moc"
