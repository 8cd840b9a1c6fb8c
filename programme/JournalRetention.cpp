// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalRetention.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "JournalWriter.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TimeSource.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QWidget>

JournalRetention::JournalRetention(AppContext& context, JournalWriter& writer, QCheckBox* on,
                                   QSpinBox* months, QWidget* window)
    : QObject(window), m_context(context), m_writer(writer), m_on(on), m_months(months),
      m_window(window)
{
    // A stored value of 0 or less means off. The spin box then shows 12 and is disabled until the
    // box is checked.
    const int stored = m_context.settings.value(SettingKeys::journalForgetMonths());
    m_on->setChecked(stored > 0);
    m_months->setValue(stored > 0 ? stored : 12);
    m_months->setEnabled(stored > 0);
    connect(m_on, &QCheckBox::toggled, this, &JournalRetention::changed);
    // editingFinished saves the months once editing ends, not at each step of the spin box.
    connect(m_months, &QSpinBox::editingFinished, this, &JournalRetention::changed);
}

void JournalRetention::changed()
{
    const bool on = m_on->isChecked();
    m_months->setEnabled(on);
    const int months = on ? m_months->value() : 0;
    // An unchanged choice returns here, so finishing an edit without changing the value neither
    // saves nor forgets again.
    if (m_context.settings.value(SettingKeys::journalForgetMonths()) == months)
        return;
    // When the save fails, the user is told and nothing is forgotten; the controls stay as the
    // user set them.
    if (!m_context.settings.setValue(SettingKeys::journalForgetMonths(), months)) {
        m_context.dialogs.message(m_window, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The setting could not be saved."),
                                  MessageStyle::Critical);
        return;
    }
    if (months > 0)
        m_writer.forgetBefore(m_context.time.now().addMonths(-months).toMSecsSinceEpoch());
}
