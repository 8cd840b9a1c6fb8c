// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderForm.h"

#include "HelpContext.h"
#include "ParlavoResources.h"
#include "PictureButton.h"
#include "Screen.h"
#include "ShadowedCaption.h"
#include "TiledBackground.h"
#include "WindowLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

// Resources are loaded before any picture is fetched. The client and buttons are built before they
// are tiled and given their pictures.
void RecorderForm::setupForm(QMainWindow& window, const Screen& screen)
{
    loadParlavoResources();
    buildControls(window, screen);
    buildMenus(window);
    // The background picture is repeated in tiles of 765 × 750 twips, on a grey fill.
    m_client->tile(WindowLook::picture(QStringLiteral(":/images/record-background.png")),
                   screen.twipsToPixels(QSize(765, 750)), QColor(192, 192, 192));
    // These are the same resources as RecorderPictures' stop, record and play up looks.
    Image3->setPixmap(WindowLook::picture(QStringLiteral(":/images/107")));
    Image2->setPixmap(WindowLook::picture(QStringLiteral(":/images/104")));
    Image1->setPixmap(WindowLook::picture(QStringLiteral(":/images/102")));
}

void RecorderForm::buildControls(QMainWindow& window, const Screen& screen)
{
    m_client = new TiledBackground(&window);
    m_client->setObjectName(QStringLiteral("client"));
    // The client keeps a fixed size, converted from twips for this screen.
    m_client->setFixedSize(screen.twipsToPixels(QSize(4890, 2865)));
    m_client->setTopRule(true); // Line1
    window.setCentralWidget(m_client);

    const QFont bold = WindowLook::sansSerif(8.25, true);
    // The white copy lies above and left of the dark one: a shadowed heading.
    const ShadowedCaption heading =
        ShadowedCaption::make(m_client, screen, QStringLiteral("Enter New Phrase Here"), bold,
                              QPoint(210, 460), QPoint(30, 20));
    Label1 = heading.shadow;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = heading.caption;
    Label2->setObjectName(QStringLiteral("Label2"));

    text1 = new QLineEdit(m_client);
    text1->setObjectName(QStringLiteral("text1"));
    text1->setGeometry(screen.twipsToPixels({240, 720, 2055, 285}));
    // The 26-character limit matches what RecorderWindow::putName keeps of a name.
    text1->setMaxLength(26);
    // The selection stays shown when the box has no focus.
    QPalette box = text1->palette();
    // The active selection colours are copied into the inactive group, so the selection looks the
    // same with or without focus.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        box.setColor(QPalette::Inactive, role, box.color(QPalette::Active, role));
    text1->setPalette(box);
    HelpContext::set(text1, ctxWindow);

    // Each picture button starts at its rest rectangle, aligned top-left, on the client.
    const auto makeButton = [this](const char* name, QRect place) {
        auto* button = new PictureButton(m_client);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(place);
        button->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return button;
    };
    // The rest rectangles are kept so the window can move a pressed button back. They lie 1560
    // twips apart on one row.
    m_playRest = screen.twipsToPixels({360, 1200, 1080, 540});
    m_recordRest = screen.twipsToPixels({1920, 1200, 1080, 540});
    m_stopRest = screen.twipsToPixels({3480, 1200, 1080, 540});
    Image1 = makeButton("Image1", m_playRest);
    Image2 = makeButton("Image2", m_recordRest);
    Image3 = makeButton("Image3", m_stopRest);

    Image4 = new QLabel(m_client);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setGeometry(screen.twipsToPixels({2760, 360, 870, 495}));
    // The lamp picture is scaled to fill its 870 × 495-twip box.
    Image4->setScaledContents(true);

    Command2 = new QPushButton(QStringLiteral("Cancel"), m_client);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setFont(bold);
    Command2->setGeometry(screen.twipsToPixels({1920, 1920, 1095, 495}));
    // Cancel does not become an automatic default button when it takes focus.
    Command2->setAutoDefault(false);
    HelpContext::set(Command2, ctxWindow);
}

void RecorderForm::buildMenus(QMainWindow& window)
{
    // Both the menu and the bar action that opens it carry the menus' help topic.
    const auto addMenu = [&window](const char* name, const QString& text) {
        QMenu* menu = window.menuBar()->addMenu(text);
        menu->setObjectName(QString::fromLatin1(name));
        HelpContext::set(menu, ctxMenus);
        HelpContext::set(menu->menuAction(), ctxMenus);
        return menu;
    };
    const auto addItem = [](QMenu* menu, const char* name, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        HelpContext::set(action, ctxMenus);
        return action;
    };
    mnurecfile = addMenu("mnurecfile", QStringLiteral("&File    "));
    mnuSave = addItem(mnurecfile, "mnuSave", QStringLiteral("&Save recording"));
    // Save starts disabled.
    mnuSave->setEnabled(false);
    mnuSound = addMenu("mnuSound", QStringLiteral("&Sound levels "));
    mnuesound = addItem(mnuSound, "mnuesound", QStringLiteral("&Edit sound levels"));
    mnuhlp = addMenu("mnuhlp", QStringLiteral("&Help"));
    mnucontents = addItem(mnuhlp, "mnucontents", QStringLiteral("&Contents"));
    mnufind = addItem(mnuhlp, "mnufind", QStringLiteral("&Find help on..."));
}
