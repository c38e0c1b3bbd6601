// The pictures of the formula line drawn as outlines: at scale 1 exactly the pixels of
// their drawings, at 1.5, 2 and 3 sharp (two colours, no blurred enlargement) and the
// same shapes with rounded corners.
#include <QApplication>
#include <QImage>
#include <QtTest>

#include "window/FormulaPicture.h"

namespace {

QImage Render(FormulaPicture& picture, qreal scale) {
    QImage image(picture.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::red);  // whatever the picture leaves unpainted shows
    picture.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// Pixels of `image` that are neither black nor white.
int OtherColours(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255);
        }
    return n;
}

}  // namespace

class FormulaPictureTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { Q_INIT_RESOURCE(MainFrm); }

    void drawnAsOutlines_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("integral sign") << ":/window/Integral.xpm" << QSize(25, 55);
        QTest::newRow("dydx =") << ":/window/Dydx.xpm" << QSize(61, 21);
    }
    void drawnAsOutlines() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        FormulaPicture picture;
        picture.SetPicture(file);
        QCOMPARE(picture.size(), size);

        const QImage drawing = QImage(file).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(Render(picture, 1), drawing);

        for (const qreal scale : {1.5, 2.0, 3.0}) {
            const QImage image = Render(picture, scale);
            QCOMPARE(image.size(), size * scale);
            QCOMPARE(OtherColours(image), 0);
            // The same shapes: each pixel of the drawing at the centre of its place. Not
            // blocks: the corners are rounded off, so a pixel-for-pixel enlargement
            // differs, though only along the edges.
            int differ = 0;
            const QImage blocks =
                drawing.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    differ += image.pixel(x, y) != blocks.pixel(x, y);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QPoint centre(static_cast<int>((x + 0.5) * scale),
                                        static_cast<int>((y + 0.5) * scale));
                    QVERIFY2(
                        image.pixel(centre) == drawing.pixel(x, y),
                        qPrintable(QString("scale %1, pixel %2, %3").arg(scale).arg(x).arg(y)));
                }
            QVERIFY2(differ > 0, qPrintable(QString("scale %1").arg(scale)));
            QVERIFY2(differ < image.width() * image.height() / 10,
                     qPrintable(QString("scale %1: %2 differ").arg(scale).arg(differ)));
        }
    }
};

QTEST_MAIN(FormulaPictureTest)
#include "FormulaPictureTest.moc"
