// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureButton.h"

#include <QMouseEvent>

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    // Only the left button counts; other buttons leave m_down unchanged and emit nothing.
    if (event->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit mouseDown();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no left press recorded by this widget emits nothing; otherwise mouseUp comes
    // before clicked.
    if (event->button() != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    emit mouseUp();
    emit clicked();
}
