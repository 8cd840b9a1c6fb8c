// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QString;
class QVBoxLayout;
class QWidget;

// The look of the windows that belong to programmed play (lessons, the
// journal): the programming window's tiled background, light captions.
namespace ProgrammeWindowLook {

// Fills `window` with the tiled background; the layout to put its controls
// in, whose widgets belong to the returned layout's parent.
QVBoxLayout* clientLayout(QWidget* window);

QLabel* lightLabel(const QString& text, QWidget* parent);

} // namespace ProgrammeWindowLook
