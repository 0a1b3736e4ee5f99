/*
 * Supplies Qt accessibility interfaces for the skin's owner-drawn widgets through one factory,
 * which KelvoInstallAccessibility registers once. The factory matches the class name Qt asks
 * about. Image buttons get a button, check box or radio role, and their name comes from the first
 * non-empty of several sources. The scroll bar exposes its position through the value interface,
 * and static texts read their own text. Any other widget that implements IKelvoReaderRows becomes
 * a list. Its rows are created only when first asked for, registered with Qt and cached by index,
 * and each asks the owner for its text, rectangle and current row on every read.
 */
#include "ui/KelvoAccessible.h"

#include "ui/CKelvoCommandBinder.h"
#include "ui/CNxScrollBar.h"
#include "ui/CNxStatic.h"
#include "ui/CPngButton.h"
#include "ui/IKelvoReaderRows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QPointer>
#include <map>

namespace {

// Every ampersand is removed, so an action text such as "&Guide" reads as "Guide".
QString WithoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

class CPngButtonAccessible final : public QAccessibleWidget
{
public:
    // The role is chosen once, from the kind the button has when Qt first asks for its interface.
    explicit CPngButtonAccessible(CPngButton* button) : QAccessibleWidget(button, RoleFor(button)) {}

    // Push breaks out of the switch and so gets the plain Button role after it.
    static QAccessible::Role RoleFor(const CPngButton* button)
    {
        switch (button->ButtonKind()) {
        case CPngButton::Kind::CheckBox:
            return QAccessible::CheckBox;
        case CPngButton::Kind::Radio:
            return QAccessible::RadioButton;
        case CPngButton::Kind::Push:
            break;
        }
        return QAccessible::Button;
    }

    CPngButton* Button() const { return static_cast<CPngButton*>(widget()); }

    // The Name is taken from the first non-empty source: the explicit accessible name, the trimmed
    // caption, the bound action's text without its mnemonic marks, then the tool tip. Every other
    // text kind goes to the base class.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // An image button shows no text of its own; the command it runs names it.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        // Trimmed: some captions carry a space that only makes room beside their image.
        if (!Button()->Text().trimmed().isEmpty())
            return Button()->Text().trimmed();
        if (const QAction* action = CKelvoCommandBinder::BoundAction(widget()))
            return WithoutMnemonic(action->text());
        return widget()->toolTip();
    }

    // Rebuilt from the button on every read, so a push button never reports checkable or checked,
    // and pressed is set only while the mouse holds it down.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool checkable = Button()->ButtonKind() != CPngButton::Kind::Push;
        s.checkable = checkable;
        s.checked = checkable && Button()->IsChecked();
        s.pressed = Button()->IsPressed();
        return s;
    }

    // The press action is listed first, and only while the widget is enabled.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    // A press runs the same Click path as the mouse does. Enabled is checked again here, so a
    // press asked for after the button was disabled goes to the base handler instead.
    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            Button()->AccessibleClick();
        else
            QAccessibleWidget::doAction(name);
    }
};

// One row of an owner-drawn list or grid: rows are not widgets, so each is an interface of its own
// that asks its widget for its text and state whenever it is read.
class CReaderRowAccessible final : public QAccessibleInterface
{
public:
    // The owner is held by a QPointer, so the row reads as invalid once the owner widget is
    // destroyed. m_rows is used only after that check.
    CReaderRowAccessible(QWidget* owner, const IKelvoReaderRows* rows, int row)
        : m_owner(owner), m_rows(rows), m_row(row)
    {}

    // The count is asked only after the owner check, because m_rows lives inside the owner. A row
    // index left past the end after the list shrank also reads as invalid.
    bool isValid() const override { return m_owner && m_row < m_rows->ReaderRowCount(); }
    // Rows are not QObjects, so there is no object; the window is that of the owner's top-level
    // widget.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_owner.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    // Only the Name is given, built by the owner on each call; an invalid row gives an empty
    // string.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return QString();
        return m_rows->ReaderRowText(m_row);
    }

    // The row is clipped to the owner's own area and then mapped to screen coordinates. For
    // example, a row at (0,-20) sized 200x49 in a 200x300 owner becomes 200x29 at the owner's
    // global top-left. A row that is scrolled away gives a null rect.
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = m_rows->ReaderRowRect(m_row).intersected(m_owner->rect());
        return local.isEmpty() ? QRect() : QRect(m_owner->mapToGlobal(local.topLeft()), local.size());
    }

    // Selected means the owner's current row. Focused also needs the owner to have focus. A row
    // with an empty rect is reported both invisible and offscreen.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_rows->ReaderCurrentRow() == m_row;
        s.focused = s.selected && m_owner->hasFocus();
        s.invisible = rect().isEmpty();
        s.offscreen = s.invisible;
        return s;
    }

private:
    QPointer<QWidget> m_owner;
    const IKelvoReaderRows* m_rows; // the owner itself, valid while m_owner is
    int m_row;
};

class CReaderRowsAccessible final : public QAccessibleWidget
{
public:
    CReaderRowsAccessible(QWidget* owner, const IKelvoReaderRows* rows)
        : QAccessibleWidget(owner, QAccessible::List), m_rows(rows)
    {}
    ~CReaderRowsAccessible() override
    {
        for (const auto& [row, id] : m_children)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The count comes straight from the owner each time, so it follows refills without any notice
    // to this interface.
    int childCount() const override { return m_rows->ReaderRowCount(); }

    // An interface is made the first time its index is asked for, registered with Qt, and its id
    // is kept. Later calls and indexOfChild then meet the same object. An index outside 0 to
    // count-1 gives nullptr, which also covers the -1 that focusChild may pass.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= m_rows->ReaderRowCount())
            return nullptr;
        const auto found = m_children.find(index);
        if (found != m_children.end())
            return QAccessible::accessibleInterface(found->second);
        auto* row = new CReaderRowAccessible(widget(), m_rows, index);
        m_children.emplace(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    // This is a linear search of the cache. A row that was never fetched through child has no
    // interface here and gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [row, id] : m_children) {
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        }
        return -1;
    }

    // The screen point is mapped into widget coordinates, and the first row whose rect holds it is
    // returned. Rows that are not shown return empty rects and never match.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < m_rows->ReaderRowCount(); ++row) {
            if (m_rows->ReaderRowRect(row).contains(local))
                return child(row);
        }
        return nullptr;
    }

    // When the owner has focus but no current row, the -1 falls to child's range check and gives
    // nullptr.
    QAccessibleInterface* focusChild() const override
    {
        return widget()->hasFocus() ? child(m_rows->ReaderCurrentRow()) : nullptr;
    }

private:
    const IKelvoReaderRows* m_rows;
    // Registered row interfaces by row; Qt keeps them until the owner's interface goes.
    mutable std::map<int, QAccessible::Id> m_children;
};

class CNxScrollBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit CNxScrollBarAccessible(CNxScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}
    CNxScrollBar* Bar() const { return static_cast<CNxScrollBar*>(widget()); }

    // Qt reaches the value interface only through this cast; without it, a reader hears no scroll
    // position.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Bar()->ScrollPos(); }
    // A variant that is not numeric converts to 0 and scrolls to that position.
    void setCurrentValue(const QVariant& value) override { Bar()->SetScrollPos(value.toInt()); }
    QVariant maximumValue() const override { return Bar()->Maximum(); }
    QVariant minimumValue() const override { return Bar()->Minimum(); }
    QVariant minimumStepSize() const override { return 1; }
};

class CNxStaticAccessible final : public QAccessibleWidget
{
public:
    explicit CNxStaticAccessible(CNxStatic* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    // The label's own text is the name only while no accessible name has been set.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<CNxStatic*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

// Non-widget objects are rejected before any cast. The exact class names are tried before the rows
// check. Returning nullptr leaves the object to Qt's other factories and built-in interfaces.
QAccessibleInterface* KelvoAccessibleFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("CPngButton"))
        return new CPngButtonAccessible(static_cast<CPngButton*>(object));
    if (className == QLatin1String("CNxScrollBar"))
        return new CNxScrollBarAccessible(static_cast<CNxScrollBar*>(object));
    if (className == QLatin1String("CNxStatic"))
        return new CNxStaticAccessible(static_cast<CNxStatic*>(object));
    // Lists and every other owner-drawn widget read as rows (the guide grid): asked once per class
    // in its chain, the cast answers for the first that implements the rows.
    if (auto* rows = dynamic_cast<const IKelvoReaderRows*>(static_cast<QWidget*>(object)))
        return new CReaderRowsAccessible(static_cast<QWidget*>(object), rows);
    // A field made of several inputs (the four parts of an address) reads as one group of them.
    if (object->property("readerGroup").toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

// Only the first call installs the factory; later calls return at once.
void KelvoInstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(KelvoAccessibleFactory);
}
