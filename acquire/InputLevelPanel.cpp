// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputLevelPanel.h"

#include "AppContext.h"
#include "InputLevels.h"
#include "LevelMeterBar.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WaveAudio.h"
#include "WindowLook.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {
// At -60 dB or below this reads "-inf"; otherwise the value is capped at 0 and rounded to tenths,
// so -12.34 reads -12.3 and -0.04 reads 0.0.
QString dbText(double db)
{
    if (db <= LevelMeter::FloorDb)
        return QStringLiteral("-inf");
    // Full scale reads 0.0, not -0.0.
    const double tenths = std::round(std::min(db, 0.0) * 10) / 10;
    return QString::number(tenths == 0 ? 0.0 : tenths, 'f', 1);
}
} // namespace

// createInputLevels may give nothing; every use of m_levels checks for that.
InputLevelPanel::InputLevelPanel(AppContext& context, int width, QWidget* parent)
    : QWidget(parent), m_levels(context.audio.createInputLevels()),
      m_steps(context.time.createTimer(this)), m_bar(new LevelMeterBar(this)),
      m_figures(new QLabel(this)), m_clip(new QLabel(QStringLiteral("CLIP"), this)),
      m_warning(new QLabel(this))
{
    setObjectName(QStringLiteral("inputLevels"));
    setFixedWidth(width);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(192, 192, 192));
    look.setColor(QPalette::WindowText, QColor(0, 0, 0));
    setPalette(look);
    const QFont small = WindowLook::sansSerif(8.25, false);

    m_bar->setObjectName(QStringLiteral("levelMeter"));
    m_figures->setObjectName(QStringLiteral("levelFigures"));
    m_figures->setFont(small);
    m_clip->setObjectName(QStringLiteral("clipLamp"));
    m_clip->setFont(WindowLook::sansSerif(8.25, true));
    m_clip->setAlignment(Qt::AlignCenter);
    m_clip->setFixedWidth(44);
    m_clip->setAutoFillBackground(true);
    m_warning->setObjectName(QStringLiteral("takeWarning"));
    m_warning->setFont(small);
    m_warning->setWordWrap(true);
    QPalette red = m_warning->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    m_warning->setPalette(red);

    // The bar and clip lamp share row 0; the figures and the warning span both columns below them.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 6, 12, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    grid->addWidget(m_bar, 0, 0);
    grid->addWidget(m_clip, 0, 1);
    grid->addWidget(m_figures, 1, 0, 1, 2);
    grid->addWidget(m_warning, 2, 0, 1, 2);
    // Two lines are reserved for the warning, so the layout does not jump when a warning appears.
    m_warning->setMinimumHeight(2 * m_warning->fontMetrics().lineSpacing());
    m_warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_steps->setObjectName(QStringLiteral("levelSteps"));
    m_steps->setInterval(std::chrono::milliseconds(StepMs));
    connect(m_steps, &Timer::tick, this, &InputLevelPanel::step);
    // One step before the first tick fills in the figures, the bar and the lamp's colours.
    step();
}

// Stops the input stream.
InputLevelPanel::~InputLevelPanel()
{
    if (m_levels)
        m_levels->stop();
}

// The input stream and the timer run only while the panel is shown.
void InputLevelPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_levels)
        m_levels->start();
    m_steps->setEnabled(true);
}

// The timer is stopped before the stream, so no step reads a stream that has stopped.
void InputLevelPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_steps->setEnabled(false);
    if (m_levels)
        m_levels->stop();
}

// Starting clears the last warning; stopping acts only while m_take reports a running take.
void InputLevelPanel::setTakeRunning(bool running)
{
    if (running) {
        m_take.begin();
        m_warning->clear();
    } else if (m_take.isRunning()) {
        // What was heard up to the stop belongs to the take.
        const LevelBlock last = m_levels ? m_levels->take() : LevelBlock{};
        m_take.feed(last);
        // Fed with 0 ms elapsed, so this last block neither lets the peak fall nor shortens the
        // clip hold.
        m_meter.feed(last, 0);
        m_warning->setText(m_take.end());
    }
}

// Every 50 ms the block heard since the last step goes both to the meter and to the take report.
void InputLevelPanel::step()
{
    const LevelBlock block = m_levels ? m_levels->take() : LevelBlock{};
    m_meter.feed(block, StepMs);
    m_take.feed(block);
    m_bar->setLevels(m_meter.peakDb(), m_meter.rmsDb());
    m_figures->setText(QStringLiteral("Peak %1 dBFS    RMS %2 dBFS")
                           .arg(dbText(m_meter.peakDb()), dbText(m_meter.rmsDb())));
    const bool lit = m_meter.clipLit();
    // The lamp's palette is rewritten only when its state changes; before the first step the
    // property is unset, so the first call always sets it.
    if (m_clip->property("lit").toBool() != lit || !m_clip->property("lit").isValid()) {
        QPalette lamp = m_clip->palette();
        lamp.setColor(QPalette::Window, lit ? QColor(230, 0, 0) : QColor(110, 40, 40));
        lamp.setColor(QPalette::WindowText, lit ? QColor(255, 255, 255) : QColor(170, 120, 120));
        m_clip->setPalette(lamp);
        m_clip->setProperty("lit", lit);
    }
}
