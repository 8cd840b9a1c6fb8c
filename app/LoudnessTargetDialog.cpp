// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessTargetDialog.h"

#include "SettingKeys.h"
#include "SettingsStore.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

LoudnessTargetDialog::LoudnessTargetDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("loudness"));
    setWindowTitle(QStringLiteral("Phrase loudness"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        QStringLiteral("Every measured phrase plays at this loudness, so that your bird hears "
                       "them all equally loud. A phrase is never made so loud that it clips."),
        this);
    about->setWordWrap(true);
    layout->addWidget(about);

    m_target = new QDoubleSpinBox(this);
    m_target->setObjectName(QStringLiteral("loudnessTarget"));
    // The range holds typed values and arrow steps to the limits SettingKeys gives.
    m_target->setRange(SettingKeys::LoudnessTargetLowest, SettingKeys::LoudnessTargetHighest);
    m_target->setDecimals(1);
    m_target->setSingleStep(1.0);
    m_target->setSuffix(QStringLiteral(" LUFS"));
    // Set before valueChanged is connected below, so showing the stored value writes nothing back.
    m_target->setValue(settings.value(SettingKeys::loudnessTarget()));
    // One change per step, not one per digit typed.
    m_target->setKeyboardTracking(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Loudness:"), m_target);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    // Close only hides the dialog: each value was stored as it changed, so nothing is undone.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_target, &QDoubleSpinBox::valueChanged, this, &LoudnessTargetDialog::store);
}

void LoudnessTargetDialog::store(double lufs)
{
    // Stored on each change, so the new loudness applies without an OK.
    m_settings.setValue(SettingKeys::loudnessTarget(), lufs);
}
