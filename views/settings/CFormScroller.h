#pragma once

#include <QObject>
#include <functional>

class CNxScrollBar;
class QWheelEvent;
class QWidget;

// Scrolls a form of absolutely placed controls that is higher than its window: a skin bar at the
// right edge, the wheel, and the control that takes the keyboard brought into sight. The form
// places its controls itself, offset by Scroll(), whenever it is told to lay out again.
class CFormScroller final : public QObject
{
    Q_OBJECT
public:
    CFormScroller(QWidget& form, std::function<void()> relayout);
    Q_DISABLE_COPY_MOVE(CFormScroller)

    // The form's height; called by the form's layout before it places its controls.
    void SetContentHeight(int height);
    // How far the form is scrolled, within what its height allows; 0 when it fits.
    int Scroll() const { return m_scroll; }
    bool Scrolls() const { return Overflow() > 0; }
    // True when the wheel scrolled the form; false when it fits and the event is the caller's.
    bool Wheel(QWheelEvent* event);

private:
    int Overflow() const;
    void ScrollTo(int y);
    void OnScroll(int code, int position);
    void ShowFocused(const QWidget* focused);

    QWidget& m_form;
    std::function<void()> m_relayout;
    CNxScrollBar* m_bar = nullptr;
    int m_content = 0;
    int m_scroll = 0;
};
