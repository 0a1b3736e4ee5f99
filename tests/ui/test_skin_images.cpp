/*
 * Checks the skin's image table against its bitmaps. Each id must be unique, and its 1x and 2x
 * resources must have the table's size, an alpha channel and frames of equal width. The test also
 * checks that the loaded skin strips split into the expected frames, and that every three-digit id
 * passed to a loader call in the source tree is in the table. The image generator, run into a
 * temporary directory, must write files of those same sizes, and a strip loaded at 2x must draw
 * the 2x resource's own pixels. ExpectMatchesTable is the shared size check for resources and
 * generated files alike.
 */
#include "ui/CKelvoRes.h"
#include "ui/KelvoImageTable.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// scale multiplies the table's logical size, so a 2x drawing must be exactly twice as wide and
// high; a failed ASSERT returns from this helper only, so the caller's loop goes on with the next
// entry.
void ExpectMatchesTable(const QImage& img, const KelvoImageSpec& spec, int scale = 1)
{
    ASSERT_FALSE(img.isNull()) << "image " << spec.id << " at " << scale << "x";
    EXPECT_EQ(img.width(), spec.width * scale) << "image " << spec.id << " at " << scale << "x";
    EXPECT_EQ(img.height(), spec.height * scale) << "image " << spec.id << " at " << scale << "x";
    EXPECT_TRUE(img.hasAlphaChannel()) << "image " << spec.id;
    // This check reads only the table, so it repeats unchanged for each image checked; for example
    // a width of 70 with 2 frames passes as two frames of 35.
    EXPECT_EQ(spec.width % spec.frames, 0) << "image " << spec.id << " frames are not of equal width";
}

} // namespace

TEST(SkinImages, EveryTableEntryIsAResourceOfItsSize)
{
    std::set<int> ids;
    for (const auto& spec : kKelvoImages) {
        // std::set::insert reports false in second when the id is already present, which flags the
        // second entry with that id.
        EXPECT_TRUE(ids.insert(spec.id).second) << "duplicate id " << spec.id;
        ExpectMatchesTable(QImage(CNxImages::ResourcePath(spec.id)), spec);
        ExpectMatchesTable(QImage(CNxImages::ResourcePath(spec.id, 2)), spec, 2);
    }
}

TEST(SkinImages, SkinStripsHaveTheirFrameLayout)
{
    CKelvoRes::Instance().Load();
    const CKelvoRes& r = KelvoRes();
    // frame is the logical size of one frame, the value FrameSize reports regardless of the
    // drawing's scale.
    struct Case
    {
        const CNxImages* image;
        int id;
        int frames;
        QSize frame;
    };
    const Case cases[] = {
        {&r.imgPlayerIdle, Kelvo::IDB_PLAYER_IDLE, 1, {1920, 1080}},
        {&r.imgEditFrame, Kelvo::IDB_EDIT_FRAME, 3, {10, 21}},
        {&r.imgFrameBottom, Kelvo::IDB_FRAME_BOTTOM, 3, {10, 9}},
        {&r.imgFrameLeft, Kelvo::IDB_FRAME_LEFT, 1, {5, 10}},
        {&r.imgBarDark38, Kelvo::IDB_BAR_DARK_38, 3, {10, 38}},
        {&r.imgDialogCaption, Kelvo::IDB_DIALOG_CAPTION, 3, {40, 38}},
        {&r.imgSearchBox, Kelvo::IDB_SEARCH_BOX, 3, {30, 28}},
        {&r.imgIconsTimer, Kelvo::IDB_ICONS_TIMER, 4, {27, 25}},
        {&r.imgIconsSchedule, Kelvo::IDB_ICONS_SCHEDULE, 10, {30, 30}},
        {&r.imgIconsClock, Kelvo::IDB_ICONS_CLOCK, 4, {30, 30}},
        {&r.imgIconsAdd, Kelvo::IDB_ICONS_ADD, 2, {35, 34}},
        {&r.imgInfoBoxBack, Kelvo::IDB_INFO_BOX_BACK, 3, {10, 45}},
        {&r.imgRowBlue75, Kelvo::IDB_ROW_BLUE_75, 1, {30, 75}},
        {&r.imgChannelTag, Kelvo::IDB_CHANNEL_TAG, 1, {14, 44}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.image->Id(), c.id);
        EXPECT_EQ(c.image->FrameCount(), c.frames) << c.id;
        EXPECT_EQ(c.image->FrameSize(), c.frame) << c.id;
    }
}

// Every numeric image id that code hands to an image loader must be in the table, so a view
// can never ask for a picture that does not exist.
TEST(SkinImages, EveryIdTheCodeLoadsExists)
{
    // Matches a loader name, an opening parenthesis, at most one first argument free of commas and
    // parentheses, then exactly three digits captured as group 1; "SetImage(123, 2)" and
    // "SetImage(m_icon, 456" yield 123 and 456, while "Load(img, 4567)" does not match because \b
    // fails between digits.
    const QRegularExpression call(QStringLiteral(
        R"(\b(?:Load|SetImage|SetImages|SetCheckedImage|SetHotImage|ShowImage|SetScrollBarImage)"
        R"(|LoadImageId)\s*\(\s*(?:[^,()]*,\s*)?(\d{3})\b)"));
    // the skin's own table of strips: {&imgName, id, ...}
    const QRegularExpression skinEntry(QStringLiteral(R"(\{&img\w+,\s*(\d{3})\b)"));
    // Counting matches keeps the test from passing with nothing checked when the source directory
    // or the expressions find nothing.
    int found = 0;
    for (const char* area : {"ui", "app", "player", "views", "tools/gallery"}) {
        QDirIterator it(QStringLiteral(KELVO_SOURCE_DIR "/") + QLatin1String(area),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            // Both expressions run over every file, and each match counts even when the same id
            // appears many times.
            for (const auto* re : {&call, &skinEntry}) {
                for (auto m = re->globalMatch(text); m.hasNext();) {
                    // The capture is always three digits, so toInt cannot fail here.
                    const int id = m.next().captured(1).toInt();
                    ++found;
                    EXPECT_NE(FindKelvoImage(id), nullptr)
                        << "image " << id << " used in " << it.filePath().toStdString();
                }
            }
        }
    }
    EXPECT_GT(found, 0);
}

TEST(SkinImages, GeneratorDrawsEveryImageAtItsTableSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess gen;
    // The generator gets the output directory as its only argument and must write <id>.png and
    // <id>@2x.png for every table entry.
    gen.start(QStringLiteral(KELVO_IMAGEGEN), {dir.path()});
    // waitForFinished is false both on a 60 s timeout and when the program could not be started.
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    for (const auto& spec : kKelvoImages) {
        ExpectMatchesTable(QImage(dir.filePath(QStringLiteral("%1.png").arg(spec.id))), spec);
        ExpectMatchesTable(QImage(dir.filePath(QStringLiteral("%1@2x.png").arg(spec.id))), spec, 2);
    }
}

// On a 200 % screen a strip keeps its logical frame layout, and an unstretched frame lands on the
// screen as the 2x drawing's own pixels: edges one device pixel wide, not the 1x drawing doubled.
TEST(SkinImages, HighDensityScreensGetTheSharpDrawing)
{
    const int id = Kelvo::IDB_ICONS_SCHEDULE;
    const QSize frame(30, 30);
    CNxImages sharp;
    sharp.SetFrameSize(frame);
    ASSERT_TRUE(sharp.Load(id, 2.0));
    EXPECT_EQ(sharp.FrameSize(), frame);
    EXPECT_EQ(sharp.FrameCount(), 10);
    // Any ratio above 1 that is shown here, such as 1.25, selects the 2x drawing; 1.0 keeps the 1x
    // one.
    EXPECT_EQ(CNxImages::ScaleFor(1.25), 2);
    EXPECT_EQ(CNxImages::ScaleFor(1.0), 1);

    const auto drawn = [&](const CNxImages& images, int index) {
        // The canvas has twice the frame's pixels and a device pixel ratio of 2, so drawing into
        // the logical 30x30 rectangle covers all 60x60 device pixels; the transparent fill makes
        // alpha part of the comparison.
        QImage canvas(frame * 2, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        images.Draw(p, QRect(QPoint(0, 0), frame), index, CNxImages::HAlign::Left, CNxImages::VAlign::Top);
        p.end();
        return canvas.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage drawing(CNxImages::ResourcePath(id, 2));
    const int third = 3;
    // Frame 3 of the 2x drawing starts at x = 3 * 30 * 2 = 180 and is 60x60 device pixels.
    const QImage expected = drawing.copy(third * frame.width() * 2, 0, frame.width() * 2, frame.height() * 2)
                                .convertToFormat(QImage::Format_ARGB32);
    // Exact equality: the sharp strip must place the 2x pixels unscaled and unfiltered.
    EXPECT_EQ(drawn(sharp, third), expected);

    CNxImages blurred;
    blurred.SetFrameSize(frame);
    ASSERT_TRUE(blurred.Load(id, 1.0));
    // Loaded at 1.0 the frame is only 30x30 pixels and has to be enlarged to fill the canvas, so
    // it cannot equal the 2x drawing.
    EXPECT_NE(drawn(blurred, third), expected);
}
