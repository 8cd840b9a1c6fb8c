// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"

#include "AboutSounds.h"
#include "AppContext.h"
#include "HelpContext.h"
#include "ParlavoResources.h"
#include "Screen.h"
#include "WaveAudio.h"
#include "WindowFit.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
const QChar cr(13);
} // namespace

AboutBox::AboutBox(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_context(context)
{
    loadParlavoResources();
    setObjectName(QStringLiteral("About"));
    // Modal to the window that opened it only, so that the help F1 opens
    // from here can be used while the box is up.
    setWindowModality(Qt::WindowModal);
    // F1 here opens the page about the program.
    HelpContext::set(this, HelpTopic);
    setWindowTitle(caption());
    const Screen& screen = context.screen;
    setFixedSize(screen.twipsToPixels(QSize(7530, 3420)));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry({screen.twipsToPixels(4800, 240), screen.twipsToPixels(QSize(2535, 2175))});
    Label1->setAutoFillBackground(true);
    QPalette white = Label1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(white);
    Label1->setFont(WindowLook::sansSerif(7.5, false));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setMargin(2);
    // A label breaks lines at line feeds; the text keeps its carriage returns.
    Label1->setText(text().replace(cr, QLatin1Char('\n')));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(
        {screen.twipsToPixels(6360, 2655), screen.twipsToPixels(QSize(855, 375))});
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    place();
}

QString AboutBox::caption()
{
    return QStringLiteral("About...   Parlavo!    Version %1.%2")
        .arg(PARLAVO_VERSION_MAJOR)
        .arg(PARLAVO_VERSION_MINOR);
}

QString AboutBox::text()
{
    return QStringLiteral("For more information about this program or other great programs.  "
                          "Please stop by our Web Site at: ") +
           QString(2, cr) + QStringLiteral("https://www.example.org/parlavo") + QString(3, cr) +
           QStringLiteral("Parlavo, the talking-bird trainer,") + cr +
           QStringLiteral("(c) 2026 the Parlavo team");
}

void AboutBox::place()
{
    WindowFit::fit(
        *this, m_context.screen,
        placeOnScreen(PlacedWindow::About, m_context.screenMode, m_context.screen.sizePixels()));
}

QString AboutBox::soundPath(const QString& name) const
{
    return m_context.programDir + QLatin1Char('/') + name;
}

void AboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_looping)
        return;
    m_looping = true;
    m_context.audio.sound().play(soundPath(AboutSounds::loop()), true);
}

void AboutBox::done(int result)
{
    // OK ends the loop by starting the short silence; so does any other way
    // out (Escape), so that no jingle outlives the box.
    if (m_looping) {
        m_looping = false;
        m_context.audio.sound().play(soundPath(AboutSounds::end()), false);
    }
    QDialog::done(result);
}

void AboutBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), WindowLook::picture(QStringLiteral(":/images/about.png")));
}
