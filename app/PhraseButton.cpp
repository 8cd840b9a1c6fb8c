// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseButton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QUrl>

namespace {
// The one local file a drag carries; empty for anything else.
QString droppedFile(const QMimeData* data)
{
    // Missing data, data with no URLs, or more than one URL all give an empty path. A single
    // non-local URL gives an empty path as well.
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}
} // namespace

PhraseButton::PhraseButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAcceptDrops(true);
}

void PhraseButton::dragEnterEvent(QDragEnterEvent* event)
{
    // A disabled button, as in chooser mode, does not accept the drag, so no drop follows.
    if (isEnabled() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void PhraseButton::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    // The checks are repeated here because the button's state may change between entering and
    // dropping.
    if (!isEnabled() || path.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(path);
}

void PhraseButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The caption is removed before the style draws the button, so only the bevel is drawn. The
    // text is then drawn separately, word-wrapped and centred, moved by the style's press shift
    // while the button is down, and in the disabled text colour when the button is off.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown())
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}
