// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HelpViewer.h"

#include <QPointer>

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

private:
    QPointer<HelpWindow> m_window;
};
