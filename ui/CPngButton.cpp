/*
 * Draws a push button, check box or radio from a CNxImages strip whose frames stand for states: 0
 * normal, 1 pressed or checked, 2 hot, 3 disabled, with a fallback when the strip has fewer
 * frames. The mouse, key and timer handlers keep three flags (pressed, hot, down-inside) that
 * choose the frame. Click emits clicked and command with the button's id. It fires on a release
 * inside, on press when press-notification is on, or repeatedly from the timer when repeat delays
 * are set. Radios with the same parent and group are found by GroupRadios. ClearInput drops the
 * transient flags whenever focus, enabled state or visibility is lost.
 */
#include "ui/CPngButton.h"

#include "ui/CKelvoRes.h"

#include <QBitmap>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Disabled outranks pressed or checked, which outranks hot: an enabled, checked button under the
// mouse gives 1.
int CPngButton::StateIndex(bool enabled, bool pressed, bool checked, bool hot)
{
    if (!enabled) {
        return 3;
    }
    if (pressed || checked) {
        return 1;
    }
    return hot ? 2 : 0;
}

int CPngButton::FrameForState(int stateIndex, int frameCount, bool checkable, bool checked)
{
    // The state's own frame is used when the strip has it. Otherwise a checked checkable button
    // gets frame 1 and anything else frame 0. With 2 frames a disabled checked box shows 1 and a
    // hot one shows 0; a single frame always shows 0.
    if (stateIndex < frameCount) {
        return stateIndex;
    }
    // (frame 1 only where the strip has it)
    return checkable && checked && frameCount > 1 ? 1 : 0;
}

CPngButton::CPngButton(QWidget* parent, int commandId) : QWidget(parent), m_commandId(commandId)
{
    // Mouse tracking delivers moves without a button held, so the hot state follows the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CPngButton::~CPngButton() = default;

void CPngButton::SetKind(Kind kind, bool autoToggle)
{
    m_kind = kind;
    // A push button never toggles by itself, whatever autoToggle says.
    m_auto = kind != Kind::Push && autoToggle;
    update();
}

bool CPngButton::SetImage(int resourceId, int frameCount)
{
    // Loading into a local object means a failed load keeps the current image and size. On success
    // the widget is resized to one frame's logical size.
    CNxImages images;
    if (!images.Load(resourceId)) {
        return false;
    }
    images.SetFrameCount(qMax(1, frameCount));
    m_images = images;
    resize(m_images.FrameSize());
    UpdateMask();
    update();
    return true;
}

void CPngButton::SetImageStrip(const QPixmap& strip, int frameCount)
{
    // This replaces the current image in place and then sizes the widget to one frame.
    m_images.LoadImage(strip);
    m_images.SetFrameCount(qMax(1, frameCount));
    resize(m_images.FrameSize());
    UpdateMask();
    update();
}

void CPngButton::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CPngButton::SetTextAlignment(TextAlign align)
{
    m_align = align;
    update();
}

void CPngButton::SetMargins(const QMargins& margins)
{
    m_margins = margins;
    update();
}

void CPngButton::SetButtonCursor(const QCursor& cursor)
{
    setCursor(cursor);
}

void CPngButton::SetRepeatDelays(const QList<int>& delays)
{
    m_repeatDelays = delays;
}

void CPngButton::SetTransparent(bool on)
{
    m_transparent = on;
    UpdateMask();
}

void CPngButton::SetUseRegion(bool noRegion)
{
    m_noRegion = noRegion;
    UpdateMask();
}

void CPngButton::UpdateMask()
{
    // A shape mask is used only for a transparent button with a loaded image and m_noRegion false;
    // otherwise any mask is removed.
    if (m_transparent && !m_noRegion && !m_images.IsNull()) {
        // The mask is a region in logical pixels; a 2x frame's alpha is sampled down to it.
        QImage alpha = m_images.Frame(0).toImage().createAlphaMask();
        // A 2x frame of 32x32 pixels gives a mask scaled to 16x16 logical pixels. The mask comes
        // from frame 0 only, so the shape does not follow the state frames.
        if (alpha.size() != m_images.FrameSize()) {
            alpha = alpha.scaled(m_images.FrameSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        setMask(QBitmap::fromImage(alpha));
    } else {
        clearMask();
    }
}

void CPngButton::SetChecked(bool checked)
{
    // Checking a radio goes through CheckRadio so the rest of its group unchecks; unchecking a
    // radio affects only this button.
    if (m_kind == Kind::Push) {
        return;
    }
    if (checked && m_kind == Kind::Radio) {
        CheckRadio();
        return;
    }
    if (m_checked != checked) {
        m_checked = checked;
        update();
    }
}

QList<CPngButton*> CPngButton::GroupRadios() const
{
    QList<CPngButton*> result;
    if (parentWidget() == nullptr) {
        return result;
    }
    // Only direct children of the same parent are searched, so radios inside nested containers
    // form groups of their own.
    for (CPngButton* b : parentWidget()->findChildren<CPngButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->m_kind == Kind::Radio && b->m_group == m_group) {
            result.append(b);
        }
    }
    return result;
}

void CPngButton::CheckRadio()
{
    for (CPngButton* b : GroupRadios()) {
        if (b != this && b->m_checked) {
            b->m_checked = false;
            b->setFocusPolicy(Qt::ClickFocus); // only the checked radio of a group is a tab stop
            b->update();
        }
    }
    m_checked = true;
    // The newly checked radio becomes the group's tab stop.
    setFocusPolicy(Qt::StrongFocus);
    update();
}

int CPngButton::CurrentStateIndex() const
{
    return StateIndex(isEnabled(), m_pressed, IsChecked(), m_hot);
}

int CPngButton::CurrentFrame() const
{
    return FrameForState(CurrentStateIndex(), m_images.FrameCount(), m_kind != Kind::Push, IsChecked());
}

QColor CPngButton::TextColour(int stateIndex, bool) const
{
    // An owner that gave the button a palette of its own chooses the colour; otherwise the skin.
    if (testAttribute(Qt::WA_SetPalette)) {
        // WA_SetPalette is set once a palette is set on the widget itself.
        return palette().color(QPalette::ButtonText);
    }
    return stateIndex == 3 ? KelvoRes().colorDisabledText : KelvoRes().colorText;
}

QString CPngButton::FitText(const QString& text, QFont& font, int width)
{
    // The font shrinks one pixel at a time until the text fits or kMinTextPixels is reached. A
    // font sized in points reports a pixel size of -1, so it never shrinks here.
    while (font.pixelSize() > kMinTextPixels && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    // Qt's eliding measures a little more generously than the advance: a text that fits is kept.
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

QFont CPngButton::TextFont() const
{
    return font();
}

void CPngButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int state = CurrentStateIndex();
    // The state's frame is stretched over the whole widget.
    m_images.Draw(p, rect(), CurrentFrame(), CNxImages::HAlign::Stretch, CNxImages::VAlign::Stretch);
    if (!m_text.isEmpty()) {
        // The text area is the widget less its margins and 4 more pixels on each side.
        const QRect r = rect().marginsRemoved(m_margins).adjusted(4, 0, -4, 0);
        int flags = m_align == AlignLeft    ? Qt::AlignLeft
                    : m_align == AlignRight ? Qt::AlignRight
                                            : Qt::AlignHCenter;
        // Text with a line break wraps from the top at full font size; a single line is centred
        // vertically and shrunk or elided to fit.
        if (m_text.contains(QLatin1Char('\n'))) {
            flags |= Qt::AlignTop | Qt::TextWordWrap;
        } else {
            flags |= Qt::AlignVCenter | Qt::TextSingleLine;
        }
        QFont font = TextFont();
        const QString text = (flags & Qt::TextWordWrap) ? m_text : FitText(m_text, font, r.width());
        p.setFont(font);
        p.setPen(TextColour(state, m_pressed && m_hot));
        p.drawText(r, flags, text);
    }
    // The dotted outline needs focus plus either the draw-focus setting or focus gained by Tab.
    if ((m_drawFocus || m_keyboardFocus) && hasFocus()) {
        p.setPen(QPen(KelvoRes().colorFocusButton, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void CPngButton::Click()
{
    emit clicked();
    emit command(m_commandId);
}

void CPngButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // m_downInside records that the press began on this button, so pointer moves can release it
    // and press it again.
    m_pressed = true;
    m_downInside = true;
    m_hot = true;
    update();
    if (m_notifyOnPress) {
        Click();
    }
    if (!m_repeatDelays.isEmpty()) {
        m_repeatStep = 0;
        // The first delay comes before the first repeat; timerEvent then clicks while the button
        // is held down under the pointer.
        m_repeat.start(qMax(0, m_repeatDelays.first()), this);
    }
}

void CPngButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void CPngButton::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    const bool down = (event->buttons() & Qt::LeftButton) != 0;
    if (inside != m_hot) {
        m_hot = inside;
        if (down && m_downInside) {
            m_pressed = inside; // leaving with the button down releases, coming back presses again
        }
        update();
    }
}

void CPngButton::enterEvent(QEnterEvent* event)
{
    // A disabled button never turns hot. Coming back in during a press that began here presses it
    // again.
    if (!m_hot && isEnabled()) {
        m_hot = true;
        if (m_downInside) {
            m_pressed = true;
        }
        update();
    }
    QWidget::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event)
{
    if (m_hot) {
        m_hot = false;
        // Leaving clears the press but keeps m_downInside, so coming back in during the same press
        // restores it.
        m_pressed = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void CPngButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasDownInside = m_downInside;
    m_repeat.stop();
    m_pressed = false;
    m_downInside = false;
    m_hot = inside;
    // A toggle needs both press and release inside. An already checked radio is not changed but
    // still clicks. The release clicks only when neither press-notification nor repeat applies, so
    // one press never clicks twice.
    if (wasDownInside && inside) {
        if (m_auto && m_kind == Kind::CheckBox) {
            m_checked = !m_checked;
        } else if (m_auto && m_kind == Kind::Radio && !m_checked) {
            CheckRadio();
        }
        if (!m_notifyOnPress && m_repeatDelays.isEmpty()) {
            Click();
        }
    }
    update();
}

void CPngButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_repeat.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Ticks while the pointer is outside do not click, but the timer keeps running.
    if (m_pressed && m_hot) {
        Click();
    }
    // The step moves forward and stops at the last delay: with delays {400, 100} the first repeat
    // comes after 400 ms and the rest every 100 ms. A delay is at least 1 ms.
    m_repeatStep = qMin(m_repeatStep + 1, static_cast<int>(m_repeatDelays.size()) - 1);
    m_repeat.start(qMax(1, m_repeatDelays.at(m_repeatStep)), this);
}

void CPngButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter click without toggling.
        Click();
        return;
    case Qt::Key_Space:
        if (m_auto && m_kind == Kind::CheckBox) {
            m_checked = !m_checked;
            update();
            Click();
            return;
        }
        if (m_auto && m_kind == Kind::Radio) {
            CheckRadio();
            Click();
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (m_kind == Kind::Radio) {
            const QList<CPngButton*> radios = GroupRadios();
            const qsizetype i = radios.indexOf(this);
            if (i >= 0 && radios.size() > 1) {
                const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
                // The order is that of GroupRadios and wraps around: going back from the first
                // radio reaches the last. The next radio is checked, focused as if by Tab so it
                // shows its outline, and clicked.
                CPngButton* next = radios.at((i + (back ? radios.size() - 1 : 1)) % radios.size());
                next->CheckRadio();
                next->setFocus(Qt::TabFocusReason);
                next->Click();
            }
            // A radio consumes arrow keys even when it is alone in its group.
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void CPngButton::ClearInput()
{
    m_repeat.stop();
    // The repeat timer always stops; a repaint is scheduled only when a flag was actually set.
    if (m_pressed || m_hot || m_downInside) {
        m_pressed = false;
        m_hot = false;
        m_downInside = false;
        update();
    }
}

void CPngButton::focusInEvent(QFocusEvent* event)
{
    // Someone moving through the window with the keyboard has to see where they are.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void CPngButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    // Losing focus during a press drops the down-inside flag, so a later release does not click.
    ClearInput();
    QWidget::focusOutEvent(event);
}

void CPngButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling or enabling during a press drops the press and the repeat.
        ClearInput();
        update();
    }
    QWidget::changeEvent(event);
}

void CPngButton::hideEvent(QHideEvent* event)
{
    // A hidden button stops repeating and comes back without a stale press or hot state.
    ClearInput();
    QWidget::hideEvent(event);
}
