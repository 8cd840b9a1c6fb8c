// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickTipsAttachment.h"

#include "AppContext.h"
#include "HelpContext.h"
#include "ProgrammingForm.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TiledBackground.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Connects QuickTips to the programming form. Every widget in the window gets mouse tracking and
// this object as its event filter. Each move is mapped to the client area, matched to one of the
// twelve places, and handed on in twips, and the tip box follows boxShown and boxHidden. By
// default the Memory is a function-local static, so the tip state outlives each window.
// Construction also sets F1 topic 80 on the window and on every descendant except Command5. The
// switch is restored last, once the connections exist, so that its toggled handling reaches the
// tips.
QuickTips::Memory& runMemory()
{
    static QuickTips::Memory memory;
    return memory;
}

// Every widget below `widget`, at any depth.
template <typename Visit> void forEachDescendant(QWidget& widget, const Visit& visit)
{
    // Only widgets that exist at this call are visited, so a widget added later is neither tracked
    // nor filtered.
    for (QObject* child : widget.children()) {
        if (child->isWidgetType()) {
            visit(static_cast<QWidget*>(child));
            forEachDescendant(*static_cast<QWidget*>(child), visit);
        }
    }
}

} // namespace

QuickTipsAttachment* QuickTipsAttachment::attach(ProgrammingForm& form, AppContext& context)
{
    return attach(form, context, runMemory());
}

QuickTipsAttachment* QuickTipsAttachment::attach(ProgrammingForm& form, AppContext& context,
                                                 QuickTips::Memory& memory)
{
    return new QuickTipsAttachment(form, context, memory);
}

QuickTipsAttachment::QuickTipsAttachment(ProgrammingForm& form, AppContext& context,
                                         QuickTips::Memory& memory)
    : QObject(&form.window), m_form(form), m_window(form.window), m_context(context),
      m_client(form.client)
{
    m_tips = new QuickTips(context.time, context.settings, memory, this);
    // In the order of QuickTips::Area.
    m_places = {{
        {form.Image1, form.play_amt},
        {form.Image2, form.silence_amt},
        {form.Image3, form.cycle_val},
        {form.List1, nullptr},
        {form.Command3, nullptr},
        {form.Image4, form.HScroll1},
        {form.List2, nullptr},
        {form.Command4, nullptr},
        {form.Command1, nullptr},
        {form.Command2, nullptr},
        {form.Check1, nullptr},
        {form.Command5, nullptr},
    }};

    // F1: the window and every control but Stop, which uses the window's.
    HelpContext::set(&m_window, 80);
    forEachDescendant(m_window, [&form](QWidget* child) {
        if (child != form.Command5)
            HelpContext::set(child, 80);
    });

    // Every widget reports pointer movement, so each move reaches first the
    // widget under the pointer, where it is handled once.
    m_window.setMouseTracking(true);
    m_window.installEventFilter(this);
    forEachDescendant(m_window, [this](QWidget* child) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    });

    connect(m_tips, &QuickTips::boxShown, this, &QuickTipsAttachment::showBox);
    connect(m_tips, &QuickTips::boxHidden, form.TipText, &QWidget::hide);
    connect(form.Command1, &QAbstractButton::clicked, m_tips, &QuickTips::clearTip);
    // toggled also fires on setChecked from code, and restoreSwitch relies on that.
    connect(form.Check1, &QAbstractButton::toggled, m_tips, &QuickTips::switchClicked);
    restoreSwitch();
}

// If the stored value differs, setChecked emits toggled, and that runs switchClicked. If it
// matches, no signal comes, so the state is set by hand. For example, with true stored and the box
// already checked, switchClicked(true) stops both timers.
void QuickTipsAttachment::restoreSwitch()
{
    const bool stored = m_context.settings.value(SettingKeys::tipsOff());
    if (m_form.Check1->isChecked() != stored) {
        m_form.Check1->setChecked(stored); // its click handling runs
        return;
    }
    // Already restored by the window: the click handling it would have run.
    m_tips->setSwitchChecked(stored);
    if (stored)
        m_tips->switchClicked(true);
}

bool QuickTipsAttachment::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        pointerAt(widget, static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    // The event is never consumed, so every widget still gets its moves.
    return false;
}

void QuickTipsAttachment::pointerAt(QWidget* receiver, QPoint inReceiver)
{
    // Moves on widgets outside this window are ignored.
    if (receiver != &m_window && !m_window.isAncestorOf(receiver))
        return;
    const QPoint inWindow = receiver->mapTo(&m_window, inReceiver);
    const QPoint inClient =
        m_client == &m_window ? inWindow : m_client->mapFrom(&m_window, inWindow);
    // The client's deepest child under the point decides which area the pointer is over.
    QWidget* under = m_client->childAt(inClient);
    // A move that nobody below took travels up to the parents: handle it
    // where it first arrived.
    if (receiver != (under ? under : m_client))
        return;

    // The walk goes up from the widget under the pointer to the client. A part of a control
    // therefore counts as the control, and TipText is checked before the places.
    for (QWidget* w = under; w && w != m_client; w = w->parentWidget()) {
        if (w == m_form.TipText) {
            m_tips->pointerOverTipBox();
            return;
        }
        for (int i = 0; i < QuickTips::AreaCount; ++i) {
            const Place& place = m_places[static_cast<std::size_t>(i)];
            if (w == place.widget || (place.bar && w == place.bar)) {
                overArea(static_cast<QuickTips::Area>(i + 1), inClient);
                return;
            }
        }
    }
    if (under)
        return; // a caption or another control without a tip

    // The zones around the bars may be hidden: their places still count.
    for (QuickTips::Area zone :
         {QuickTips::PlayTime, QuickTips::SilenceTime, QuickTips::Cycles, QuickTips::Pause}) {
        if (placeOf(zone).contains(inClient)) {
            overArea(zone, inClient);
            return;
        }
    }
    // Only a move over the bare client outside every zone clears the tip.
    m_tips->clearTip();
}

QRect QuickTipsAttachment::placeOf(QuickTips::Area area) const
{
    const Place& place = m_places[static_cast<std::size_t>(area - 1)];
    QWidget* widget = place.widget ? place.widget : place.bar;
    if (!widget)
        return {};
    // The result is the widget's rectangle in client coordinates. It is empty when the place has
    // neither a widget nor a bar.
    return {widget->mapTo(m_client, QPoint(0, 0)), widget->size()};
}

void QuickTipsAttachment::overArea(QuickTips::Area area, QPoint inClient)
{
    const QRect zone = placeOf(area);
    const Place& place = m_places[static_cast<std::size_t>(area - 1)];
    // A hot zone's tip is placed from its bar's corner, not the zone's.
    QWidget* anchor = place.bar ? place.bar : place.widget;
    // For example, over PlayTime the pointer is measured within Image1, while the corner comes
    // from play_amt.
    const QPoint anchorCorner = anchor ? anchor->mapTo(m_client, QPoint(0, 0)) : zone.topLeft();
    const QPointF corner = toTwips(anchorCorner);
    m_tips->pointerOverArea(area, toTwips(inClient - zone.topLeft()),
                            QPoint(qRound(corner.x()), qRound(corner.y())));
}

QPointF QuickTipsAttachment::toTwips(QPoint pixels) const
{
    const Screen& screen = m_context.screen;
    // There are 1440 twips to an inch, so at 96 dpi 48 pixels give 720 twips.
    return {pixels.x() * 1440.0 / screen.logicalDpiX(), pixels.y() * 1440.0 / screen.logicalDpiY()};
}

void QuickTipsAttachment::showBox()
{
    QPlainTextEdit* box = m_form.TipText;
    const QRect twips = m_tips->boxGeometry();
    // Rows with a fixed width wrap at the box's width, and the others stay on one line. raise()
    // keeps the box above its siblings.
    box->setLineWrapMode(m_tips->boxWraps() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    box->setPlainText(m_tips->boxText());
    box->setGeometry(
        m_context.screen.twipsToPixels({twips.left(), twips.top(), twips.width(), twips.height()}));
    box->raise();
    box->show();
}
