// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class HelpViewer;
class QWidget;

// F1 anywhere in the program: asks the help viewer for the topic of the menu
// command or control in use, else of its window (HelpContext numbers).
// Installed once on the application.
class ContextHelpKey : public QObject {
    Q_OBJECT
public:
    ContextHelpKey(HelpViewer& viewer, QString helpFile, QObject* parent = nullptr);

    // The number F1 asks for when `receiver` gets the key; 0 for none.
    // `owner` is set to the window that asks.
    static int contextFor(QWidget* receiver, QWidget** owner = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpViewer& m_viewer;
    QString m_helpFile;
};
