// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HelpViewer.h"

#include <QPointer>
#include <QRect>
#include <optional>

class HelpWindow;

// The help viewer on Qt Help: one help window, opened on the first call and
// reused by every later one while it exists.
class QtHelpViewer : public HelpViewer {
public:
    QtHelpViewer() = default;
    ~QtHelpViewer() override;

    void show(QWidget* owner, const QString& helpFile, HelpCommand command,
              int context = 0) override;

    HelpWindow* window() const;

    // Where the help opens: beside the asking window on the side with room
    // for it, narrowed to the room when neither side has enough, and over
    // the asking window only when no side has room for `minimumWidth`.
    static QRect placeBeside(const QRect& ownerFrame, QSize wanted, const QRect& screen,
                             int minimumWidth);

private:
    QPointer<HelpWindow> m_window;
    // The place the user left the help at; it opens there again for the rest
    // of the run.
    std::optional<QRect> m_place;
};
