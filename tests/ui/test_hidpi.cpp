// The skin at 200 %: the same logical layout, twice the device pixels, and the 2x drawings' own
// edges. The executable runs with QT_SCALE_FACTOR=2 (see CMakeLists.txt).
#include "ui/CKelvoRes.h"
#include "ui/CNxControlBar.h"
#include "ui/CPngButton.h"
#include "ui/KelvoImageTable.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

QImage Grabbed(QWidget& widget)
{
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage DrawingFrame(int id, int frameWidth, int frame)
{
    const QImage drawing(CNxImages::ResourcePath(id, 2));
    return drawing.copy(frame * frameWidth * 2, 0, frameWidth * 2, drawing.height())
        .convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one colour channel between two images of the same size.
int LargestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

TEST(HighDensity, StripsMeasureTwiceTheirPixelsAndKeepTheirEdges)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    CKelvoRes::Instance().Load();

    // A bar takes its logical height from its strip; on screen it is twice that.
    CNxControlBar bar;
    bar.SetBackgroundImage(&KelvoRes().imgBarDark38);
    bar.resize(300, bar.sizeHint().height());
    EXPECT_EQ(bar.sizeHint().height(), 38);
    const QImage barPixels = Grabbed(bar);
    EXPECT_EQ(barPixels.size(), QSize(600, 76));
    // The bar's left end is the 2x drawing's left slice, pixel for pixel.
    const KelvoImageSpec* barSpec = FindKelvoImage(Kelvo::IDB_BAR_DARK_38);
    ASSERT_NE(barSpec, nullptr);
    const int slice = barSpec->width / 3;
    EXPECT_EQ(barPixels.copy(0, 0, slice * 2, 76), DrawingFrame(Kelvo::IDB_BAR_DARK_38, slice, 0));

    // A skin button keeps its logical frame size, and its face is the 2x drawing, not the 1x one
    // doubled.
    const KelvoImageSpec* buttonSpec = FindKelvoImage(Kelvo::IDB_ICONS_ADD);
    ASSERT_NE(buttonSpec, nullptr);
    CPngButton button;
    ASSERT_TRUE(button.SetImage(Kelvo::IDB_ICONS_ADD, buttonSpec->frames));
    const int frameWidth = buttonSpec->width / buttonSpec->frames;
    EXPECT_EQ(button.size(), QSize(frameWidth, buttonSpec->height));
    const QImage face = Grabbed(button);
    EXPECT_EQ(face.size(), QSize(frameWidth * 2, buttonSpec->height * 2));
    // The face lies on the window's background; lay the drawings on the same one to compare.
    const QColor background = face.pixelColor(0, 0);
    const auto onBackground = [&](const QImage& drawing) {
        QImage laid(face.size(), QImage::Format_ARGB32);
        laid.fill(background);
        QPainter p(&laid);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(laid.rect(), drawing);
        return laid;
    };
    EXPECT_LE(LargestDifference(face, onBackground(DrawingFrame(Kelvo::IDB_ICONS_ADD, frameWidth, 0))), 2);
    const QImage small =
        QImage(CNxImages::ResourcePath(Kelvo::IDB_ICONS_ADD)).copy(0, 0, frameWidth, buttonSpec->height);
    EXPECT_GT(LargestDifference(face, onBackground(small)), 40);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
