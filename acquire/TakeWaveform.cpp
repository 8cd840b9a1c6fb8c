// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeWaveform.h"

#include "TrimDetection.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// Half the width of a handle's grip in pixels; a press within 12 pixels of a handle grabs it.
constexpr int Grip = 6;
} // namespace

TakeWaveform::TakeWaveform(int width, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("takeWaveform"));
    setFixedSize(width, 64);
    // Without tracking, moves arrive only while a button is held, so mouseMoveEvent only sees
    // drags.
    setMouseTracking(false);
}

void TakeWaveform::clear()
{
    m_columns.clear();
    m_frames = m_first = m_end = 0;
    update();
}

void TakeWaveform::setTake(const std::vector<int16_t>& samples, int rate, qint64 first, qint64 end)
{
    m_frames = static_cast<qint64>(samples.size());
    m_rate = rate;
    m_first = first;
    m_end = end;
    // One column per pixel, and at least one, so a zero width still leaves somewhere to sum into.
    const int columns = std::max(1, width());
    // Columns start at (0, 0), so each drawn stroke reaches the centre line even where every
    // sample has the same sign.
    m_columns.assign(static_cast<std::size_t>(columns), {0.0f, 0.0f});
    for (qint64 i = 0; i < m_frames; ++i) {
        // i * columns / m_frames spreads frames evenly: with 1000 frames and 200 columns, frames 0
        // to 4 fill column 0, and since i < m_frames the index stays below columns.
        auto& column = m_columns[static_cast<std::size_t>(i * columns / m_frames)];
        // Scaled to [-1, 1): -32768 maps to -1, and 32767 to just below 1.
        const float v = samples[static_cast<std::size_t>(i)] / 32768.0f;
        column.first = std::min(column.first, v);
        column.second = std::max(column.second, v);
    }
    update();
}

int TakeWaveform::xOf(qint64 frame) const
{
    // Frame 0 maps to x 0 and m_frames to width - 1, so a handle at the last frame is still drawn
    // inside the widget.
    return m_frames > 0 ? static_cast<int>(frame * (width() - 1) / m_frames) : 0;
}

qint64 TakeWaveform::frameAt(int x) const
{
    // The inverse of xOf, clamped to the take; max(1, ...) avoids dividing by zero on a one-pixel
    // widget.
    return std::clamp<qint64>(qint64(x) * m_frames / std::max(1, width() - 1), 0, m_frames);
}

int TakeWaveform::handleX(int which) const
{
    return xOf(which == 0 ? m_first : m_end);
}

void TakeWaveform::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, QColor(24, 40, 32));
    painter.setPen(QColor(90, 110, 100));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (m_frames == 0) {
        painter.setPen(QColor(170, 190, 180));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("The take shows here after Stop"));
        return;
    }
    const int mid = area.height() / 2;
    // Two pixels are left at top and bottom so full-scale strokes stay clear of the frame.
    const double half = area.height() / 2.0 - 2;
    painter.setPen(QColor(120, 230, 140));
    for (int x = 0; x < static_cast<int>(m_columns.size()); ++x) {
        const auto& [low, high] = m_columns[static_cast<std::size_t>(x)];
        painter.drawLine(x, mid - static_cast<int>(high * half), x,
                         mid - static_cast<int>(low * half));
    }
    // What is cut off lies in shadow.
    const QColor shade(0, 0, 0, 150);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(handleX(0), area.bottom())), shade);
    painter.fillRect(QRect(QPoint(handleX(1), 0), area.bottomRight()), shade);
    painter.setPen(QPen(QColor(255, 210, 0), 2));
    for (int which = 0; which < 2; ++which) {
        const int x = handleX(which);
        painter.drawLine(x, 0, x, area.bottom());
        painter.fillRect(QRect(x - Grip / 2, 0, Grip, Grip * 2), QColor(255, 210, 0));
    }
}

void TakeWaveform::mousePressEvent(QMouseEvent* event)
{
    if (m_frames == 0 || event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    const int toFirst = std::abs(x - handleX(0));
    const int toEnd = std::abs(x - handleX(1));
    // A press farther than 12 pixels from both handles starts no drag; when both are equally near,
    // the first handle wins.
    if (std::min(toFirst, toEnd) > Grip * 2)
        return;
    m_dragging = toFirst <= toEnd ? 0 : 1;
}

void TakeWaveform::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging < 0)
        return;
    const qint64 frame = frameAt(event->position().toPoint().x());
    // The handles keep a little sound between them.
    const qint64 gap = qint64(m_rate) * TrimDetection::KeptMs / 1000;
    if (m_dragging == 0)
        m_first = std::clamp<qint64>(frame, 0, std::max<qint64>(0, m_end - gap));
    else
        m_end = std::clamp<qint64>(frame, std::min(m_frames, m_first + gap), m_frames);
    update();
}

void TakeWaveform::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging < 0 || event->button() != Qt::LeftButton)
        return;
    // The release point counts as a last move, then trimChanged is emitted once per drag, not on
    // every move.
    mouseMoveEvent(event);
    m_dragging = -1;
    emit trimChanged(m_first, m_end);
}
