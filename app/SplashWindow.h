// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

struct AppContext;

// The start-up picture (Form2). It stays up exactly as long as the next
// window takes to load and appear on the screen, then closes itself.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // `showNext` creates and shows the window that follows the splash and
    // returns it; the splash closes once that window is exposed (at once
    // when it returns none).
    SplashWindow(AppContext& context, std::function<QWidget*(bool programmingFirst)> showNext);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handOver();
    void closeOnceExposed(QWidget* next);

    AppContext& m_context;
    std::function<QWidget*(bool)> m_showNext;
    bool m_handedOver = false;
};
