// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A push button whose caption wraps onto a second line when it is too long
// for one, so long phrase names stay readable on the fixed-size buttons. A
// file dragged from a file manager may be dropped on it.
class PhraseButton : public QPushButton {
    Q_OBJECT
public:
    explicit PhraseButton(const QString& text, QWidget* parent = nullptr);

signals:
    // One local file dropped on the button.
    void fileDropped(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
