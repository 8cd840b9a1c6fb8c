// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickTips.h"

#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TimeSource.h"
#include "Timer.h"

#include <array>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// Works out the programming window's hover tips without any widgets. A table gives each area an
// offset from the pointer, a height and a way to find its width, and two timers pace when a tip
// appears and goes. pointerOverArea records the place and area in the shared Memory and starts the
// 300 ms delay. The delay's tick shows the box through ShowTip and starts the 7 s remover, whose
// tick hides it. Memory is held by reference. Once tipShown is 1, further moves do not restart the
// delay until clearTip sets it back to 0. While the switch is checked, no tip but the switch's own
// is recorded.
struct Row {
    int left; // offset from the pointer's place in the window
    int top;
    const char* text; // nullptr: the switch's text, built when shown
    int height;
    int perChar; // width = characters × perChar, or
    int width;   // a fixed width with room for two lines
};

// The table is indexed by area minus 1. A width of 0 means the width is the number of characters
// times perChar: for example, "Adjust the Play Time..." has 23 characters, and 23 × 78 = 1794
// twips. Negative offsets put the box to the left of the pointer or above it.
constexpr std::array<Row, QuickTips::AreaCount> rows = {{
    {100, 200, "Adjust the Play Time...", 300, 78, 0},
    {150, 200, "Adjust the Silence Time...", 300, 78, 0},
    {-1800, 200, "Adjust the amount of cycles...  (one cycle plays two phrases)", 600, 0, 32 * 72},
    {150, 310, "Select a phrase to add to your play list.", 300, 72, 0},
    {-1300, 300, "This button adds a selected phrase to the play list.", 300, 72, 0},
    {-1500, 200, "Set the phrase repeat speed ", 500, 0, 29 * 72},
    {100, -500, "Select a phrase to delete.", 300, 78, 0},
    {-1500, 310, "This button deletes the selected phrase(s) from your play list", 300, 72, 0},
    {-1500, -700, "This button saves your settings and starts playing your programmed selection(s)",
     500, 0, 45 * 72},
    {-2200, -700, "This button leaves this screen and doesn't save any settings", 500, 0, 37 * 72},
    {50, -500, nullptr, 300, 72, 0},
    {-2200, -700, "This button stops current play and allows re-programming.", 500, 0, 37 * 72},
}};

// Takes an area number from 1. A 0 or a number above 12 would index outside the table, so callers
// keep to the Area values.
const Row& row(int number)
{
    return rows[static_cast<std::size_t>(number - 1)];
}

} // namespace

// The remover's ticks do nothing while tipShown is not 1.
QuickTips::QuickTips(TimeSource& time, SettingsStore& settings, Memory& memory, QObject* parent)
    : QObject(parent), m_settings(settings), m_memory(memory)
{
    ToolTipTimer = time.createTimer(this);
    ToolTipTimer->setObjectName(QStringLiteral("ToolTipTimer"));
    ToolTipTimer->setInterval(300ms);
    TipRemover = time.createTimer(this);
    TipRemover->setObjectName(QStringLiteral("TipRemover"));
    TipRemover->setInterval(7000ms);
    connect(ToolTipTimer, &Timer::tick, this, &QuickTips::onTipDelay);
    connect(TipRemover, &Timer::tick, this, &QuickTips::onTipRemover);
    ToolTipTimer->setEnabled(true);
    TipRemover->setEnabled(true);
}

// Row 11 has no text, so the Switch branch must come first; its text says what clicking will do in
// the current state.
QString QuickTips::text(Area area, bool switchChecked)
{
    if (area == Switch)
        return (switchChecked ? QStringLiteral("Clicking here will create these ")
                              : QStringLiteral("Clicking here will disable these ")) +
               QStringLiteral("\"Handy\" tips.  You can also press  F1 for complete help.");
    return QString::fromLatin1(row(area).text);
}

bool QuickTips::isHotZone(Area area)
{
    return area == PlayTime || area == SilenceTime || area == Cycles || area == Pause;
}

void QuickTips::pointerOverArea(Area area, QPointF pointer, QPoint areaTopLeft)
{
    if (area != Switch && m_switchChecked)
        return;
    const Row& r = row(area);
    // The pointer is floored, then the area's corner and the row's offset are added. For example,
    // a pointer at (40.6, 12.2) over PlayTime, whose corner is at (300, 500), gives a left of 440
    // and a top of 712.
    m_memory.tipLeft = static_cast<int>(std::floor(pointer.x())) + areaTopLeft.x() + r.left;
    m_memory.tipTop = static_cast<int>(std::floor(pointer.y())) + areaTopLeft.y() + r.top;
    m_memory.tipNum = area;
    // A delay already running keeps its start: the tip comes 300 ms after the
    // pointer first entered an area.
    if (m_memory.tipShown != 1)
        ToolTipTimer->setEnabled(true);
}

// The box is marked as shown, so further moves do not restart the delay, and the remover starts
// counting.
void QuickTips::onTipDelay()
{
    m_memory.tipShown = 1;
    ShowTip();
    ToolTipTimer->setEnabled(false);
    TipRemover->setEnabled(true);
}

void QuickTips::ShowTip()
{
    // A tipNum of 0, the value before any area was entered, shows nothing.
    const int number = m_memory.tipNum;
    if (number < 1 || number > AreaCount)
        return;
    const Row& r = row(number);
    m_text = text(static_cast<Area>(number), m_switchChecked);
    // The text is set before the width because a perChar row measures its width from the text.
    const int width = r.width > 0 ? r.width : static_cast<int>(m_text.size()) * r.perChar;
    m_box = QRect(m_memory.tipLeft, m_memory.tipTop, width, r.height);
    m_wraps = r.width > 0;
    m_boxVisible = true;
    emit boxShown();
}

// boxHidden is emitted only when the box goes from shown to hidden.
void QuickTips::hideBox()
{
    if (!m_boxVisible)
        return;
    m_boxVisible = false;
    emit boxHidden();
}

void QuickTips::onTipRemover()
{
    if (m_memory.tipShown != 1)
        return;
    hideBox();
    TipRemover->setEnabled(false);
}

// tipShown stays 1, so the tip does not come back until clearTip runs.
void QuickTips::pointerOverTipBox()
{
    hideBox();
    ToolTipTimer->setEnabled(false);
}

// If no tip has been shown yet, this returns at once and a pending delay keeps running.
void QuickTips::clearTip()
{
    if (m_memory.tipShown != 1)
        return;
    m_memory.tipShown = 0;
    TipRemover->setEnabled(false);
    hideBox();
    ToolTipTimer->setEnabled(false);
}

// Both timers stop, but a box that is already showing is not hidden here.
void QuickTips::switchClicked(bool checked)
{
    m_switchChecked = checked;
    m_settings.setValue(SettingKeys::tipsOff(), checked);
    ToolTipTimer->setEnabled(false);
    TipRemover->setEnabled(false);
}

// Spent means a tip was shown and hidden, and nothing more will show until clearTip.
QuickTips::State QuickTips::state() const
{
    if (m_memory.tipShown == 1)
        return m_boxVisible ? State::Shown : State::Spent;
    return ToolTipTimer->isEnabled() ? State::Pending : State::Idle;
}
