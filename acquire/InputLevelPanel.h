// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LevelMeter.h"
#include "TakeReport.h"

#include <QWidget>
#include <memory>

struct AppContext;
class InputLevels;
class LevelMeterBar;
class QLabel;
class Timer;

// The recorder's input level, shown from the moment the window opens until
// it closes: a meter with its figures, a clip lamp and, after a take, a
// warning when it clipped or stayed very quiet. It reads the input on a
// stream of its own and only looks at it on its own timer, so it never holds
// up Record, Stop or the recording.
class InputLevelPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int StepMs = 50;

    InputLevelPanel(AppContext& context, int width, QWidget* parent);
    ~InputLevelPanel() override;

    // The recording lamp lit (a take runs) or dimmed (it ended).
    void setTakeRunning(bool running);

    QLabel* clipLamp() const { return m_clip; }
    QLabel* warning() const { return m_warning; }
    LevelMeterBar* meter() const { return m_bar; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void step();

    std::unique_ptr<InputLevels> m_levels;
    Timer* m_steps;
    LevelMeter m_meter;
    TakeReport m_take;
    LevelMeterBar* m_bar;
    QLabel* m_figures;
    QLabel* m_clip;
    QLabel* m_warning;
};
