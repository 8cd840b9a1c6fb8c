// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A horizontal level bar from -60 to 0 dBFS: the RMS as a filled bar, the
// peak as a line, green up to -18, yellow to -6, red above.
class LevelMeterBar : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeterBar(QWidget* parent = nullptr);
    void setLevels(double peakDb, double rmsDb);
    double peakDb() const { return m_peakDb; }
    double rmsDb() const { return m_rmsDb; }
    QSize sizeHint() const override { return {240, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_peakDb = -60;
    double m_rmsDb = -60;
};
