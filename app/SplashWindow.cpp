// SPDX-License-Identifier: GPL-3.0-or-later
#include "SplashWindow.h"

#include "AppContext.h"
#include "HelpContext.h"
#include "ParlavoResources.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TitleMarquee.h"
#include "WindowAccessibility.h"
#include "WindowFit.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWindow>

// A splash screen window: window managers leave it undecorated, where a title
// hint alone is ignored by some.
SplashWindow::SplashWindow(AppContext& context, std::function<QWidget*(bool)> showNext)
    : QWidget(nullptr, Qt::SplashScreen | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      m_context(context), m_showNext(std::move(showNext))
{
    loadParlavoResources();
    reportPlainWindowsAsFrames();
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

    WindowFit::fit(*this, screen,
                   placeOnScreen(PlacedWindow::Splash, context.screenMode, screen.sizePixels()));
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
    closeOnceExposed(m_showNext(programmingFirst));
}

// Nothing but the desktop may show between the splash and the next window:
// the splash goes once the next window's first frame is on the screen.
void SplashWindow::closeOnceExposed(QWidget* next)
{
    QWindow* handle = next ? next->windowHandle() : nullptr;
    if (!handle || !next->isVisible() || handle->isExposed()) {
        close();
        return;
    }
    handle->installEventFilter(this);
    connect(handle, &QObject::destroyed, this, &QWidget::close);
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose) {
        auto* handle = static_cast<QWindow*>(watched);
        if (handle->isExposed()) {
            handle->removeEventFilter(this);
            // After the window has painted the frame this exposure asks for.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}
