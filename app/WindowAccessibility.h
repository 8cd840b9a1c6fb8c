// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A top-level window made from a plain QWidget reports itself to assistive
// technology as a frame with its title (Qt would report a bare client area,
// which screen readers announce as "filler"). Main windows and dialogs
// already report a frame or a dialog. Call before such a window is shown;
// calling again does nothing.
void reportPlainWindowsAsFrames();
