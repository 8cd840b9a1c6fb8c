// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

struct AppContext;

// The start-up picture (Form2). It stays up exactly as long as the next
// window takes to load and appear, then closes itself.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // `showNext` creates and shows the window that follows the splash.
    SplashWindow(AppContext& context, std::function<void(bool programmingFirst)> showNext);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void handOver();

    AppContext& m_context;
    std::function<void(bool)> m_showNext;
    bool m_handedOver = false;
};
