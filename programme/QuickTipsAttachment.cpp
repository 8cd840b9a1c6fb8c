// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickTipsAttachment.h"

#include "AppContext.h"
#include "HelpContext.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "WindowLook.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

struct AreaNames {
    const char* control; // the area's control, or the hot zone
    const char* bar;     // a hot zone's scroll bar
};

// In the order of QuickTips::Area.
constexpr std::array<AreaNames, QuickTips::AreaCount> areaNames = {{
    {"Image1", "play_amt"},
    {"Image2", "silence_amt"},
    {"Image3", "cycle_val"},
    {"List1", nullptr},
    {"Command3", nullptr},
    {"Image4", "HScroll1"},
    {"List2", nullptr},
    {"Command4", nullptr},
    {"Command1", nullptr},
    {"Command2", nullptr},
    {"Check1", nullptr},
    {"Command5", nullptr},
}};

QuickTips::Memory& runMemory()
{
    static QuickTips::Memory memory;
    return memory;
}

void setBoxText(QWidget* box, const QString& text, bool wraps)
{
    if (auto* edit = qobject_cast<QTextEdit*>(box)) {
        edit->setLineWrapMode(wraps ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        edit->setPlainText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        plain->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        plain->setPlainText(text);
    } else {
        box->setProperty("wordWrap", wraps);
        box->setProperty("text", text);
    }
}

} // namespace

QuickTipsAttachment* QuickTipsAttachment::attach(QWidget& window, AppContext& context)
{
    return attach(window, context, runMemory());
}

QuickTipsAttachment* QuickTipsAttachment::attach(QWidget& window, AppContext& context,
                                                 QuickTips::Memory& memory)
{
    return new QuickTipsAttachment(window, context, memory);
}

QuickTipsAttachment::QuickTipsAttachment(QWidget& window, AppContext& context,
                                         QuickTips::Memory& memory)
    : QObject(&window), m_window(window), m_context(context)
{
    m_tips = new QuickTips(context.time, context.settings, memory, this);
    m_tipBox = window.findChild<QWidget*>(QStringLiteral("TipText"));
    m_switch = window.findChild<QCheckBox*>(QStringLiteral("Check1"));
    m_client = m_tipBox && m_tipBox->parentWidget() ? m_tipBox->parentWidget() : &window;
    for (std::size_t i = 0; i < areaNames.size(); ++i) {
        m_places[i].widget = window.findChild<QWidget*>(QString::fromLatin1(areaNames[i].control));
        if (areaNames[i].bar)
            m_places[i].bar = window.findChild<QWidget*>(QString::fromLatin1(areaNames[i].bar));
    }

    // F1: the window and every control but Stop, which uses the window's.
    HelpContext::set(&window, 80);
    QWidget* stop = m_places[QuickTips::Stop - 1].widget;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child != stop)
            HelpContext::set(child, 80);
    }

    if (m_tipBox) {
        m_tipBox->hide();
        m_tipBox->setCursor(Qt::ArrowCursor);
        m_tipBox->setAutoFillBackground(true);
        QPalette yellow = m_tipBox->palette();
        yellow.setColor(QPalette::Base, QColor(255, 255, 192));
        yellow.setColor(QPalette::Window, QColor(255, 255, 192));
        m_tipBox->setPalette(yellow);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(m_tipBox)) {
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        // The box is exactly as wide as its row says: a small face and thin
        // margins keep a one-line tip on its line.
        m_tipBox->setFont(WindowLook::sansSerif(7.5, false));
        if (auto* frame = qobject_cast<QFrame*>(m_tipBox)) {
            frame->setFrameShape(QFrame::Box);
            frame->setLineWidth(1);
        }
        if (auto* edit = qobject_cast<QTextEdit*>(m_tipBox)) {
            edit->setReadOnly(true);
            edit->document()->setDocumentMargin(1);
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(m_tipBox)) {
            plain->setReadOnly(true);
            plain->document()->setDocumentMargin(1);
        }
    }

    // Every widget reports pointer movement, so each move reaches first the
    // widget under the pointer, where it is handled once.
    m_window.setMouseTracking(true);
    m_window.installEventFilter(this);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }

    connect(m_tips, &QuickTips::boxShown, this, &QuickTipsAttachment::showBox);
    connect(m_tips, &QuickTips::boxHidden, this, [this] {
        if (m_tipBox)
            m_tipBox->hide();
    });
    if (auto* play = qobject_cast<QAbstractButton*>(m_places[QuickTips::Play - 1].widget))
        connect(play, &QAbstractButton::clicked, m_tips, &QuickTips::clearTip);
    if (m_switch)
        connect(m_switch, &QAbstractButton::toggled, m_tips, &QuickTips::switchClicked);
    restoreSwitch();
}

void QuickTipsAttachment::restoreSwitch()
{
    const bool stored = m_context.settings.value(SettingKeys::tipsOff());
    if (!m_switch) {
        m_tips->setSwitchChecked(stored);
        return;
    }
    if (m_switch->isChecked() != stored) {
        m_switch->setChecked(stored); // its click handling runs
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
    return false;
}

void QuickTipsAttachment::pointerAt(QWidget* receiver, QPoint inReceiver)
{
    if (receiver != &m_window && !m_window.isAncestorOf(receiver))
        return;
    const QPoint inWindow = receiver->mapTo(&m_window, inReceiver);
    const QPoint inClient =
        m_client == &m_window ? inWindow : m_client->mapFrom(&m_window, inWindow);
    QWidget* under = m_client->childAt(inClient);
    // A move that nobody below took travels up to the parents: handle it
    // where it first arrived.
    if (receiver != (under ? under : m_client))
        return;

    for (QWidget* w = under; w && w != m_client; w = w->parentWidget()) {
        if (w == m_tipBox) {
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
    m_tips->clearTip();
}

QRect QuickTipsAttachment::placeOf(QuickTips::Area area) const
{
    const Place& place = m_places[static_cast<std::size_t>(area - 1)];
    QWidget* widget = place.widget ? place.widget : place.bar;
    if (!widget)
        return {};
    return {widget->mapTo(m_client, QPoint(0, 0)), widget->size()};
}

void QuickTipsAttachment::overArea(QuickTips::Area area, QPoint inClient)
{
    const QRect zone = placeOf(area);
    const Place& place = m_places[static_cast<std::size_t>(area - 1)];
    // A hot zone's tip is placed from its bar's corner, not the zone's.
    QWidget* anchor = place.bar ? place.bar : place.widget;
    const QPoint anchorCorner = anchor ? anchor->mapTo(m_client, QPoint(0, 0)) : zone.topLeft();
    const QPointF corner = toTwips(anchorCorner);
    m_tips->pointerOverArea(area, toTwips(inClient - zone.topLeft()),
                            QPoint(qRound(corner.x()), qRound(corner.y())));
}

QPointF QuickTipsAttachment::toTwips(QPoint pixels) const
{
    const Screen& screen = m_context.screen;
    return {pixels.x() * 1440.0 / screen.logicalDpiX(), pixels.y() * 1440.0 / screen.logicalDpiY()};
}

void QuickTipsAttachment::showBox()
{
    if (!m_tipBox)
        return;
    const QRect twips = m_tips->boxGeometry();
    const Screen& screen = m_context.screen;
    setBoxText(m_tipBox, m_tips->boxText(), m_tips->boxWraps());
    m_tipBox->setGeometry(
        {screen.twipsToPixels(twips.left(), twips.top()), screen.twipsToPixels(twips.size())});
    m_tipBox->raise();
    m_tipBox->show();
}
