/*
 * Shows the typed channel digits in a small top-level box at the top right of a given screen
 * rectangle, with a note line under them when no channel carries the number. ShowNumber stores the
 * digits and note, then PlaceOn derives a digit height from the rectangle, measures the text with
 * fonts built from that height and applies the box GeometryFor returns. paintEvent reuses the
 * stored m_digitHeight and the same fonts, so PlaceOn must run before painting for the drawing to
 * match the measured box.
 */
#include "player/CKelvoNumberWnd.h"

#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"

#include <QPainter>
#include <algorithm>

namespace {

// Space between the border and the text on every side: GeometryFor adds it twice to each dimension
// and paintEvent takes it off again to find the inner rectangle.
constexpr int kPadding = 12;
// Pen width of the frame; paintEvent insets the outline by half of it so the whole stroke stays
// inside the widget.
constexpr int kBorder = 2;

} // namespace

CKelvoNumberWnd::CKelvoNumberWnd(QWidget* owner)
    // A tool tip's kind of window: never activated, so the keys typed go on reaching the frame.
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                         Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("channelNumber"));
}

// Examples: a 600-pixel-high picture gives 100; a 120-pixel mini player gives 20, raised to 28;
// 1440 gives 240, capped at 180.
int CKelvoNumberWnd::DigitHeightFor(const QRect& screen)
{
    // A sixth of the picture, readable from the sofa in full screen and not the whole mini player.
    return std::clamp(screen.height() / 6, 28, 180);
}

QRect CKelvoNumberWnd::GeometryFor(const QRect& screen, int textWidth, int noteHeight)
{
    const int digitHeight = DigitHeightFor(screen);
    // The margin to the picture's edges grows with the digits but never drops below 8 pixels.
    const int margin = std::max(8, digitHeight / 3);
    const QSize size(textWidth + 2 * kPadding, digitHeight + noteHeight + 2 * kPadding);
    // screen.right() + 1 is the exclusive right edge. Example: a 600-high screen gives digits 100
    // and margin 33; 60-pixel text without a note gives 84x124, placed 117 pixels left of that
    // edge and 33 below the top.
    return QRect(QPoint(screen.right() + 1 - margin - size.width(), screen.top() + margin), size);
}

QFont CKelvoNumberWnd::DigitFont() const
{
    return CKelvoRes::MakeFont(m_digitHeight, QFont::Bold);
}

QFont CKelvoNumberWnd::NoteFont() const
{
    // The note is a quarter of the digit height, at least 12 pixels.
    return CKelvoRes::MakeFont(std::max(12, m_digitHeight / 4), QFont::Normal);
}

void CKelvoNumberWnd::ShowNumber(const QRect& screenRect, const QString& digits, bool noChannel)
{
    m_digits = digits;
    m_noChannel = noChannel;
    // An empty note means no note line: PlaceOn then neither widens nor heightens the box for it,
    // and paintEvent skips it.
    m_note = noChannel ? CStringTable::Get(CStringTable::IDS_NO_CHANNEL_NUMBER) : QString();
    PlaceOn(screenRect);
    show();
    raise();
    update();
}

void CKelvoNumberWnd::PlaceOn(const QRect& screenRect)
{
    m_digitHeight = DigitHeightFor(screenRect);
    const QFontMetrics digits(DigitFont());
    const QFontMetrics note(NoteFont());
    // Room for one more digit than typed, so the box does not jump at every key.
    const int width = std::max({digits.horizontalAdvance(m_digits + QLatin1Char('0')),
                                m_note.isEmpty() ? 0 : note.horizontalAdvance(m_note)});
    // With no note the note height is 0, so the box holds only the digit band and padding.
    setGeometry(GeometryFor(screenRect, width, m_note.isEmpty() ? 0 : note.height()));
}

void CKelvoNumberWnd::paintEvent(QPaintEvent*)
{
    const CKelvoRes& res = KelvoRes();
    QPainter p(this);
    p.fillRect(rect(), res.colorListBack);
    p.setPen(QPen(m_noChannel ? res.colorDisabledText : res.colorHot, kBorder));
    // QRect's right and bottom are inclusive, so the far sides move in one pixel more; with
    // kBorder 2 this is adjusted(1, 1, -2, -2).
    p.drawRect(rect().adjusted(kBorder / 2, kBorder / 2, -kBorder / 2 - 1, -kBorder / 2 - 1));
    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    p.setFont(DigitFont());
    // Unassigned numbers draw their digits in the disabled colour; the note below keeps the normal
    // text colour.
    p.setPen(m_noChannel ? res.colorDisabledText : res.colorText);
    const QRect digits(inner.left(), inner.top(), inner.width(), m_digitHeight);
    p.drawText(digits, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_digits);
    if (!m_note.isEmpty()) {
        p.setFont(NoteFont());
        p.setPen(res.colorText);
        // The note starts m_digitHeight below the inner top, directly under the digit band.
        p.drawText(inner.adjusted(0, m_digitHeight, 0, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                   m_note);
    }
}
