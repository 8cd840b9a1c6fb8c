// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

// The last take's waveform with its two trim handles: the part outside them
// is shaded and is neither played nor saved. The handles can be dragged.
class TakeWaveform : public QWidget {
    Q_OBJECT
public:
    explicit TakeWaveform(int width, QWidget* parent = nullptr);

    // A new take, with its handles at `first` and `end` (frames).
    void setTake(const std::vector<int16_t>& samples, int rate, qint64 first, qint64 end);
    void clear();
    qint64 first() const { return m_first; }
    qint64 end() const { return m_end; }
    bool hasTake() const { return m_frames > 0; }
    // Where handle `which` (0 first, 1 end) is drawn, in the widget.
    int handleX(int which) const;

signals:
    // A handle was let go at a new place.
    void trimChanged(qint64 first, qint64 end);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qint64 frameAt(int x) const;
    int xOf(qint64 frame) const;

    std::vector<std::pair<float, float>> m_columns; // min, max per pixel column
    qint64 m_frames = 0;
    int m_rate = 0;
    qint64 m_first = 0;
    qint64 m_end = 0;
    int m_dragging = -1;
};
