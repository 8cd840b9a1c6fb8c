// SPDX-License-Identifier: GPL-3.0-or-later
#include "SplashWindow.h"

#include "AppContext.h"
#include "HelpContext.h"
#include "ParlavoResources.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "SharedState.h"
#include "TitleMarquee.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QPainter>

SplashWindow::SplashWindow(AppContext& context, std::function<void(bool)> showNext)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      m_context(context), m_showNext(std::move(showNext))
{
    loadParlavoResources();
    setObjectName(QStringLiteral("Form2"));
    HelpContext::set(this, 105);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString(18, QLatin1Char(' ')));
    setWindowIcon(WindowLook::programIcon());
    const Screen& screen = context.screen;
    setFixedSize(screen.twipsToPixels(QSize(5415, 2010)));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    move(placeOnScreen(PlacedWindow::Splash, context.state.screenMode, screen.sizePixels()));
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), WindowLook::picture(QStringLiteral(":/images/splash.png")));
}

void SplashWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hand over once the splash is on the screen; activation never comes on
    // a display without a window manager, so it is not waited for.
    if (!m_handedOver)
        QMetaObject::invokeMethod(this, &SplashWindow::handOver, Qt::QueuedConnection);
}

void SplashWindow::handOver()
{
    if (m_handedOver)
        return;
    m_handedOver = true;
    setWindowTitle(TitleMarquee::makersNotice());
    // The splash was made topmost when it was created: changing the flag on
    // a shown window would re-create it and could move it.
    const bool programmingFirst = m_context.settings.value(SettingKeys::startInProgramme());
    QCoreApplication::processEvents();
    m_showNext(programmingFirst);
    close();
}
