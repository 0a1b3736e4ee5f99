/*
 * Tests the image buttons, the text button and the framed label through their static helpers and
 * through mouse, key and focus events sent to live widgets. Table-driven cases check frame choice
 * and text fitting as pure functions. Widget tests build a parent, a button carrying a command id
 * and its image frames, drive it with the uitest press, move and release helpers, and count the
 * emitted signals with QSignalSpy. A template runs the same cancellation cases against both button
 * classes, using overloaded Prepare and IsDown. Tests that read fonts or colours load the shared
 * CKelvoRes resources first.
 */
#include "UiTestHelpers.h"
#include "commands/KelvoCommandIds.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "ui/CNxStatic.h"
#include "ui/KelvoImageTable.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

TEST(PngButton, StateFrameWithFallback)
{
    struct Case
    {
        bool enabled, pressed, checked, hot;
        int frames;
        bool checkable;
        int frame;
    };
    // Each row names the button state and then expects a frame index; when the chosen state has no
    // frame, the expected frame falls back. For example, a disabled button with 3 frames expects
    // 0, and a hot button with only 2 frames also expects 0. A checked checkbox expects frame 1,
    // the same frame as a press.
    const Case cases[] = {
        {true, false, false, false, 4, false, 0},  {true, true, false, true, 4, false, 1},
        {true, false, true, false, 4, true, 1},    {true, false, false, true, 4, false, 2},
        {false, false, false, false, 4, false, 3}, {false, false, false, false, 3, false, 0}, // no frame 3
        {false, false, true, false, 3, true, 1},   {true, false, false, true, 2, false, 0},
        {false, true, true, true, 1, true, 0},
    };
    for (const Case& c : cases) {
        // The state index is computed first and then mapped onto the frames the picture actually
        // has, so one state index can land on different frames.
        const int state = CPngButton::StateIndex(c.enabled, c.pressed, c.checked, c.hot);
        EXPECT_EQ(CPngButton::FrameForState(state, c.frames, c.checkable, c.checked), c.frame);
    }
}

// A text longer than the button's picture (a translation) shrinks to fit, then is cut short.
TEST(PngButton, TextShrinksToFitThenIsCutShort)
{
    CKelvoRes::Instance().Load();
    const QFont skin = KelvoRes().fontBold14;
    const QString text = QStringLiteral("Einstellungen");
    const int full = QFontMetrics(skin).horizontalAdvance(text);
    // Widths come from the measured width of the text in the skin font: if it measured 140 pixels,
    // the rows would be 140, 130 and 46.
    const struct
    {
        int width;
        bool sameSize;
        bool whole;
    } cases[] = {
        {full, true, true},            // fits: untouched
        {full * 13 / 14, false, true}, // a little long: smaller, whole
        {full / 3, false, false},      // far too long: smallest readable size, with an ellipsis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // FitText can shrink the font it is given, so each case starts from a fresh copy of the
        // skin font.
        QFont font = skin;
        const QString shown = CPngButton::FitText(text, font, c.width);
        EXPECT_EQ(font.pixelSize() == skin.pixelSize(), c.sameSize);
        // Even the far-too-long case must keep the font at or above the minimum pixel size, so
        // that case expects an ellipsis rather than a smaller font.
        EXPECT_GE(font.pixelSize(), CPngButton::kMinTextPixels);
        EXPECT_EQ(shown == text, c.whole) << shown.toStdString();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), c.width);
    }
}

TEST(PngButton, SetImageSizesToOneFrameInPlace)
{
    QWidget parent;
    CPngButton b(&parent, Kelvo::ID_CHANNEL_REFRESH);
    b.move(30, 40);
    ASSERT_TRUE(b.SetImage(Kelvo::IDB_CLOSE, 3));
    // SetImage keeps the position set by move and sizes the widget to a single frame of the
    // picture, not to the whole strip of three frames.
    EXPECT_EQ(b.geometry(), QRect(30, 40, 24, 24));
    b.setEnabled(false);
    EXPECT_EQ(b.CurrentFrame(), 0); // three frames: no disabled frame
    b.setEnabled(true);
    // Only a checkable button uses frame 1 for the checked state, so the kind is set before
    // checking.
    b.SetKind(CPngButton::Kind::CheckBox);
    b.SetChecked(true);
    EXPECT_EQ(b.CurrentFrame(), 1);
}

TEST(PngButton, ClickOnReleaseInsideOnly)
{
    QWidget parent;
    CPngButton b(&parent, Kelvo::ID_NEXT_SERVICE);
    b.SetImage(Kelvo::IDB_NEXT_SERVICE, 4);
    QSignalSpy commands(&b, &CPngButton::command);
    uitest::Press(&b, QPoint(5, 5));
    EXPECT_TRUE(b.IsPressed());
    // Frame 1 shows the pressed state; no command is sent until the release.
    EXPECT_EQ(b.CurrentFrame(), 1);
    EXPECT_EQ(commands.count(), 0);
    uitest::Move(&b, QPoint(100, 5), true); // leaving with the button down releases it
    EXPECT_FALSE(b.IsPressed());
    uitest::Move(&b, QPoint(6, 6), true); // and coming back presses it again
    EXPECT_TRUE(b.IsPressed());
    uitest::Release(&b, QPoint(6, 6));
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), Kelvo::ID_NEXT_SERVICE);
    // Frame 2 is the hot state, because the pointer is still over the button after the release.
    EXPECT_EQ(b.CurrentFrame(), 2); // hot after the release

    uitest::Press(&b, QPoint(5, 5));
    uitest::Move(&b, QPoint(100, 5), true);
    uitest::Release(&b, QPoint(100, 5));
    EXPECT_EQ(commands.count(), 1); // released outside: no click
}

namespace {

// The overloads let the template prepare and query either button class: the image button gets its
// frames, which also give it a size, and the plain button gets a fixed size.
void Prepare(CPngButton& b)
{
    b.SetImage(Kelvo::IDB_NEXT_SERVICE, 4);
}

void Prepare(CNxButton& b)
{
    b.resize(44, 44);
}

bool IsDown(const CPngButton& b)
{
    return b.IsPressed();
}

bool IsDown(const CNxButton& b)
{
    return b.isDown();
}

// A press that focus loss, disabling or hiding took away stays cancelled: neither a later
// release inside nor a return with the button still down clicks.
template <typename Button> void ExpectCancelledPressNeverClicks()
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget&)> cancel;
    };
    const Case cases[] = {
        {"focus out",
         [](QWidget& b) {
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(&b, &out);
         }},
        {"disabled",
         [](QWidget& b) {
             b.setEnabled(false);
             b.setEnabled(true);
         }},
        {"hidden",
         [](QWidget& b) {
             b.hide();
             b.show();
         }},
    };
    for (const Case& c : cases) {
        // A new parent and button for each case, so that one cancellation cannot leave state
        // behind for the next.
        QWidget parent;
        Button b(&parent, Kelvo::ID_NEXT_SERVICE);
        Prepare(b);
        // The parent is shown so that hiding, showing and focus changes act on a visible widget.
        parent.show();
        QSignalSpy clicks(&b, &Button::command);
        uitest::Press(&b, QPoint(5, 5));
        ASSERT_TRUE(IsDown(b)) << c.name;
        c.cancel(b);
        EXPECT_FALSE(IsDown(b)) << c.name;
        uitest::Move(&b, QPoint(6, 6), true); // moving inside with the button still down
        EXPECT_FALSE(IsDown(b)) << c.name;
        uitest::Release(&b, QPoint(6, 6));
        EXPECT_EQ(clicks.count(), 0) << c.name;
        // cancelled while the button was held outside: coming back in does not press it again
        uitest::Press(&b, QPoint(5, 5));
        uitest::Move(&b, QPoint(100, 5), true);
        c.cancel(b);
        uitest::Move(&b, QPoint(6, 6), true);
        EXPECT_FALSE(IsDown(b)) << c.name;
        uitest::Release(&b, QPoint(6, 6));
        EXPECT_EQ(clicks.count(), 0) << c.name;
        // and the next whole click works again
        uitest::Click(&b, QPoint(5, 5));
        EXPECT_EQ(clicks.count(), 1) << c.name;
    }
}

} // namespace

TEST(PngButton, CancelledPressNeverClicks)
{
    ExpectCancelledPressNeverClicks<CPngButton>();
}

TEST(NxButton, CancelledPressNeverClicks)
{
    ExpectCancelledPressNeverClicks<CNxButton>();
}

TEST(PngButton, RadioGroupAndCheckBox)
{
    QWidget parent;
    CPngButton a(&parent, Kelvo::ID_MODE_CHANNEL), b(&parent, Kelvo::ID_MODE_SCHEDULE),
        c(&parent, Kelvo::ID_MODE_SETTING), other(&parent, Kelvo::ID_CHANNEL_TV);
    // a, b and c are never given a group, so they share the default group, while other is put in
    // group 1.
    for (CPngButton* r : {&a, &b, &c}) {
        r->SetKind(CPngButton::Kind::Radio);
        r->SetImage(Kelvo::IDB_TV, 3);
    }
    other.SetKind(CPngButton::Kind::Radio);
    other.SetGroup(1);
    other.SetChecked(true);
    QSignalSpy clicksB(&b, &CPngButton::clicked);
    a.SetChecked(true);
    uitest::Click(&b, QPoint(3, 3));
    EXPECT_TRUE(b.IsChecked());
    EXPECT_FALSE(a.IsChecked());
    EXPECT_TRUE(other.IsChecked());  // another group
    // A radio button that is already checked stays checked when clicked, but it still emits
    // clicked, so the spy reaches 2.
    uitest::Click(&b, QPoint(3, 3)); // clicked again while checked: stays, and still clicks
    EXPECT_TRUE(b.IsChecked());
    EXPECT_FALSE(a.IsChecked());
    EXPECT_FALSE(c.IsChecked());
    EXPECT_EQ(clicksB.count(), 2);
    // arrow keys move the check within the group
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The arrow key moves the check from b to c, the next button in the same group.
    QCoreApplication::sendEvent(&b, &right);
    EXPECT_TRUE(c.IsChecked());
    EXPECT_FALSE(b.IsChecked());

    CPngButton box(&parent, Kelvo::ID_MUTE);
    box.SetKind(CPngButton::Kind::CheckBox);
    box.SetImage(Kelvo::IDB_MUTE, 3);
    uitest::Click(&box, QPoint(3, 3));
    EXPECT_TRUE(box.IsChecked());
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Space toggles a checkbox, the same as a click does.
    QCoreApplication::sendEvent(&box, &space);
    EXPECT_FALSE(box.IsChecked());
}

TEST(PngButton, RepeatsWhileHeldAndNotifiesOnPress)
{
    QWidget parent;
    CPngButton step(&parent, Kelvo::ID_PREV_SERVICE);
    step.SetImage(Kelvo::IDB_PREV_SERVICE, 4);
    // The first repeat fires without delay and the later ones come about every 40 ms; the test
    // waits up to 5 seconds for three clicks.
    step.SetRepeatDelays({0, 40});
    QSignalSpy clicks(&step, &CPngButton::clicked);
    uitest::Press(&step, QPoint(5, 5));
    // one at once, then about every 40 ms
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() >= 3; }, 5000));
    uitest::Release(&step, QPoint(5, 5));
    const int held = int(clicks.count());
    // 100 ms is long enough for two more repeats at 40 ms, so an unchanged count shows the
    // repeating stopped at the release.
    QTest::qWait(100);
    EXPECT_EQ(clicks.count(), held); // the release neither clicks nor keeps repeating

    CPngButton early(&parent, Kelvo::ID_CHANNEL_REFRESH);
    early.SetImage(Kelvo::IDB_CLOSE, 3);
    // With notify-on-press, the single click is sent on the press, and the release adds none.
    early.SetNotifyOnPress(true);
    QSignalSpy pressClicks(&early, &CPngButton::clicked);
    uitest::Press(&early, QPoint(5, 5));
    EXPECT_EQ(pressClicks.count(), 1);
    uitest::Release(&early, QPoint(5, 5));
    EXPECT_EQ(pressClicks.count(), 1);
}

namespace {

// Exposes the protected colour and font lookups so the test can read them. The pressed flag counts
// only while the pointer is also over the button.
struct ColourProbe : CKelvoButton
{
    using CKelvoButton::CKelvoButton;
    QColor Colour() const { return TextColour(CurrentStateIndex(), IsPressed() && IsHot()); }
    QFont Font() const { return TextFont(); }
};

} // namespace

TEST(KelvoButton, TextColourFollowsTheState)
{
    CKelvoRes::Instance().Load();
    QWidget parent;
    ColourProbe b(&parent, Kelvo::ID_MODE_CHANNEL);
    b.SetImage(Kelvo::IDB_MODE_CHANNEL, 4);
    // The test checks four of the five colours: normal, hot, disabled and pressed-while-hot. The
    // second colour, white, is not checked here.
    b.SetTextColours(QColor(135, 135, 135), Qt::white, QColor(198, 146, 146), QColor(70, 70, 70),
                     QColor(10, 20, 30));
    EXPECT_EQ(b.Colour(), QColor(135, 135, 135));
    // Moving over the button with no mouse button held makes it hot.
    uitest::Move(&b, QPoint(3, 3), false);
    EXPECT_EQ(b.Colour(), QColor(198, 146, 146));
    uitest::Press(&b, QPoint(3, 3));
    EXPECT_EQ(b.Colour(), QColor(10, 20, 30)); // pressed while hot
    uitest::Release(&b, QPoint(3, 3));
    b.setEnabled(false);
    EXPECT_EQ(b.Colour(), QColor(70, 70, 70));
    // A plain push button uses a 14-pixel font that is not bold; the check after this one shows
    // that a radio button uses a bold font.
    EXPECT_EQ(b.Font().pixelSize(), 14);
    EXPECT_FALSE(b.Font().bold());
    b.SetKind(CPngButton::Kind::Radio);
    EXPECT_TRUE(b.Font().bold());
}

TEST(NxButton, ImagesAndColoursByState)
{
    QWidget parent;
    CNxButton b(&parent, Kelvo::ID_GUIDE_TV);
    b.setText(QStringLiteral("TV"));
    ASSERT_TRUE(b.SetImage(Kelvo::IDB_BACK, Kelvo::IDB_BACK_HOT));
    ASSERT_TRUE(b.SetCheckedImage(Kelvo::IDB_BACK_CHECKED));
    // The three colours are used for the normal, hot and down states, in that order.
    b.SetTextColours(QColor(243, 243, 243), QColor(0, 186, 255), QColor(0, 120, 164));
    b.SizeToContent();
    EXPECT_GE(b.height(), 36);
    EXPECT_EQ(b.CurrentTextColour(), QColor(243, 243, 243));
    // A synthetic enter event makes the button hot without moving a real pointer.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.CurrentTextColour(), QColor(0, 186, 255));
    b.setDown(true);
    EXPECT_EQ(b.CurrentTextColour(), QColor(0, 120, 164));
    QSignalSpy commands(&b, &CNxButton::command);
    b.click();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), Kelvo::ID_GUIDE_TV);
}

TEST(NxStatic, EdgeColoursFromTheBackground)
{
    // The colour's value is its largest channel, 200, so the expected values are 200×1.1=220, 200,
    // 200×0.7=140 and 200×0.5=100.
    const auto c = CNxStatic::EdgeColours(QColor(100, 150, 200));
    EXPECT_NEAR(c[0].value(), 220, 1); // light1: value * 1.1
    EXPECT_NEAR(c[1].value(), 200, 1); // light2
    EXPECT_NEAR(c[2].value(), 140, 1); // dark1: value * 0.7
    EXPECT_NEAR(c[3].value(), 100, 1); // dark2: value * 0.5
    EXPECT_LT(c[0].saturation(), QColor(100, 150, 200).saturation());
    const auto white = CNxStatic::EdgeColours(Qt::white);
    // White has value 255, and 255×1.1 is capped at 255, so the lightest edge stays pure white.
    EXPECT_EQ(white[0], QColor(255, 255, 255)); // clamped at full value
}

TEST(NxStatic, SizeToTextAddsRoomForEdges)
{
    CNxStatic plain(QStringLiteral("ON AIR")), framed(QStringLiteral("ON AIR"));
    framed.SetEdges(CNxStatic::DoubleRaised | CNxStatic::Sunken);
    plain.SizeToText();
    framed.SizeToText();
    // The double raised edge and the sunken edge together add 6 pixels of width; with no edges,
    // the height is just the font's line height.
    EXPECT_EQ(framed.width() - plain.width(), 6);
    EXPECT_EQ(plain.height(), QFontMetrics(plain.font()).height());
}

// Tab shows where the keyboard is; a click does not draw a mark on an image button.
TEST(PngButton, KeyboardFocusIsMarkedAndMouseFocusIsNot)
{
    CKelvoRes::Instance().Load();
    QWidget window;
    window.resize(200, 100);
    auto* first = new CKelvoButton(&window, Kelvo::ID_MUTE);
    auto* button = new CKelvoButton(&window, Kelvo::ID_MINI_PLAYER);
    ASSERT_TRUE(first->SetImage(Kelvo::IDB_MUTE, 3));
    ASSERT_TRUE(button->SetImage(Kelvo::IDB_MINI_PLAYER, 4));
    button->move(100, 0);
    window.show();
    window.activateWindow();
    // Keyboard focus only moves inside the active window, so the test waits for the window to
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QColor mark = KelvoRes().colorFocusButton;
    const auto marked = [&] {
        const QImage face = button->grab().toImage();
        // The mark runs two pixels inside the edge; the face's own drawing never uses its colour.
        int hits = 0;
        // Scans the row two pixels in, counting the bluish pixels of the focus mark.
        for (int x = 2; x < face.width() - 2; ++x) {
            const QColor c = face.pixelColor(x, 2);
            hits += std::abs(c.blue() - 255) < 60 && c.red() < 100 && c.green() > 100 ? 1 : 0;
        }
        return hits > 0 && mark.isValid();
    };
    button->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(marked());
    // Focus first moves to another button, so that the Tab reason really gives the focus back to
    // this button.
    first->setFocus(Qt::MouseFocusReason);
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(marked());
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(marked());
}
