// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiledBackground.h"

#include <QPainter>
#include <QtTest>

// The background must look as if the picture were drawn at every step, rows
// from the top and tiles from the left, each over the ones before it,
// whatever the background keeps to draw it faster.
class TestTiledBackground : public QObject {
    Q_OBJECT
private slots:
    void looksLikeEveryTileDrawnInTurn_data();
    void looksLikeEveryTileDrawnInTurn();
};

namespace {

// A picture in which every pixel differs from its neighbours, so that a
// tile taken from the wrong place or put at the wrong place shows.
QPixmap pattern(QSize size, bool translucent)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgba(x * 7 % 256, y * 11 % 256, (x + y) * 3 % 256,
                                 translucent ? (x + y) * 5 % 256 : 255));
    }
    if (!translucent)
        image = image.convertToFormat(QImage::Format_RGB32);
    return QPixmap::fromImage(image);
}

QImage drawnInTurn(const QPixmap& tile, QSize area, QSize step, const QColor& background)
{
    QImage image(area, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    for (int y = 0; y <= area.height(); y += step.height()) {
        for (int x = 0; x <= area.width(); x += step.width())
            painter.drawPixmap(x, y, tile);
    }
    return image;
}

} // namespace

void TestTiledBackground::looksLikeEveryTileDrawnInTurn_data()
{
    QTest::addColumn<QSize>("tileSize");
    QTest::addColumn<bool>("translucent");
    QTest::addColumn<QSize>("step");
    QTest::addColumn<QSize>("area");

    QTest::newRow("opaque tile larger than the step")
        << QSize(144, 144) << false << QSize(51, 50) << QSize(342, 338);
    QTest::newRow("opaque tile as large as the step")
        << QSize(142, 144) << false << QSize(142, 144) << QSize(613, 427);
    QTest::newRow("opaque tile smaller than the step: background between")
        << QSize(40, 20) << false << QSize(51, 50) << QSize(342, 338);
    QTest::newRow("opaque tile wider, lower than the step")
        << QSize(80, 20) << false << QSize(51, 50) << QSize(300, 200);
    QTest::newRow("translucent tile: the ones below show through")
        << QSize(144, 144) << true << QSize(51, 50) << QSize(342, 338);
}

void TestTiledBackground::looksLikeEveryTileDrawnInTurn()
{
    QFETCH(QSize, tileSize);
    QFETCH(bool, translucent);
    QFETCH(QSize, step);
    QFETCH(QSize, area);
    const QColor background(0, 0, 64);
    const QPixmap tile = pattern(tileSize, translucent);

    TiledBackground widget;
    widget.resize(area);
    widget.tile(tile, step, background);

    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, drawnInTurn(tile, area, step, background));
}

QTEST_MAIN(TestTiledBackground)
#include "TestTiledBackground.moc"
