// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QuickTips.h"

#include <QObject>
#include <array>

struct AppContext;
class ProgrammingForm;
class QWidget;

// Gives the programming window its quick tips and F1 topic: the tip box
// TipText, the switch Check1, the hot zones Image1 to Image4 with their bars,
// and the other controls of the tips, all taken from the window's form.
class QuickTipsAttachment : public QObject {
    Q_OBJECT
public:
    // Call once the window's controls exist, in place of restoring Check1:
    // starts both tip timers, then sets Check1 from SettingKeys::tipsOff()
    // (its click handling runs when the value changes). The attachment is a
    // child of `window` and remembers the tips for the whole run.
    static QuickTipsAttachment* attach(ProgrammingForm& form, AppContext& context);
    // The same with a memory of the caller's, for tests.
    static QuickTipsAttachment* attach(ProgrammingForm& form, AppContext& context,
                                       QuickTips::Memory& memory);

    QuickTips& tips() { return *m_tips; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QuickTipsAttachment(ProgrammingForm& form, AppContext& context, QuickTips::Memory& memory);

    struct Place {
        QWidget* widget = nullptr; // the control, or the hot zone
        QWidget* bar = nullptr;    // a hot zone's scroll bar
    };

    void pointerAt(QWidget* receiver, QPoint inReceiver);
    void overArea(QuickTips::Area area, QPoint inClient);
    QRect placeOf(QuickTips::Area area) const;
    QPointF toTwips(QPoint pixels) const;
    void showBox();
    void restoreSwitch();

    ProgrammingForm& m_form;
    QWidget& m_window;
    AppContext& m_context;
    QWidget* m_client = nullptr; // where the places are measured from
    std::array<Place, QuickTips::AreaCount> m_places{};
    QuickTips* m_tips = nullptr;
};
