// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// What the help viewer is asked to show.
enum class HelpCommand {
    Contents,   // contents and keyword index
    Index,      // the keyword index, nothing typed
    HelpOnHelp, // how to use the help window
    Context,    // the topic of a context number
};

// The help window. Calls return at once; the viewer stays open on its own and
// a later call reuses it.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // `owner` is the window asking; `helpFile` the help file set at start-up.
    virtual void show(QWidget* owner, const QString& helpFile, HelpCommand command,
                      int context = 0) = 0;
};
