#include "ui/KelvoAccessible.h"

#include "ui/CKelvoCommandBinder.h"
#include "ui/CNxListBox.h"
#include "ui/CNxScrollBar.h"
#include "ui/CNxStatic.h"
#include "ui/CPngButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QPointer>
#include <map>

namespace {

QString WithoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

class CPngButtonAccessible final : public QAccessibleWidget
{
public:
    explicit CPngButtonAccessible(CPngButton* button) : QAccessibleWidget(button, RoleFor(button)) {}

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

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool checkable = Button()->ButtonKind() != CPngButton::Kind::Push;
        s.checkable = checkable;
        s.checked = checkable && Button()->IsChecked();
        s.pressed = Button()->IsPressed();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            Button()->AccessibleClick();
        else
            QAccessibleWidget::doAction(name);
    }
};

class CNxListBoxAccessible;

// One row of an owner-drawn list: rows are not widgets, so each is an interface of its own that
// asks the list for its text and state whenever it is read.
class CNxListRowAccessible final : public QAccessibleInterface
{
public:
    CNxListRowAccessible(CNxListBox* list, int row) : m_list(list), m_row(row) {}

    bool isValid() const override { return m_list && m_row < m_list->GetCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return QString();
        return m_list->AccessibleRowText(m_row);
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = m_list->GetItemRect(m_row).intersected(m_list->rect());
        return local.isEmpty() ? QRect() : QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_list->GetCurSel() == m_row;
        s.focused = s.selected && m_list->hasFocus();
        s.invisible = rect().isEmpty();
        s.offscreen = s.invisible;
        return s;
    }

private:
    QPointer<CNxListBox> m_list;
    int m_row;
};

class CNxListBoxAccessible final : public QAccessibleWidget
{
public:
    explicit CNxListBoxAccessible(CNxListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~CNxListBoxAccessible() override
    {
        for (const auto& [row, id] : m_rows)
            QAccessible::deleteAccessibleInterface(id);
    }

    CNxListBox* List() const { return static_cast<CNxListBox*>(widget()); }

    int childCount() const override { return List()->GetCount(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= List()->GetCount())
            return nullptr;
        const auto found = m_rows.find(index);
        if (found != m_rows.end())
            return QAccessible::accessibleInterface(found->second);
        auto* row = new CNxListRowAccessible(List(), index);
        m_rows.emplace(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [row, id] : m_rows) {
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        return child(List()->ItemFromPoint(List()->mapFromGlobal(QPoint(x, y))));
    }

    QAccessibleInterface* focusChild() const override
    {
        return List()->hasFocus() ? child(List()->GetCurSel()) : nullptr;
    }

private:
    // Registered row interfaces by row; Qt keeps them until the list's interface goes.
    mutable std::map<int, QAccessible::Id> m_rows;
};

class CNxScrollBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit CNxScrollBarAccessible(CNxScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}
    CNxScrollBar* Bar() const { return static_cast<CNxScrollBar*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Bar()->ScrollPos(); }
    void setCurrentValue(const QVariant& value) override { Bar()->SetScrollPos(value.toInt()); }
    QVariant maximumValue() const override { return Bar()->Maximum(); }
    QVariant minimumValue() const override { return Bar()->Minimum(); }
    QVariant minimumStepSize() const override { return 1; }
};

class CNxStaticAccessible final : public QAccessibleWidget
{
public:
    explicit CNxStaticAccessible(CNxStatic* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<CNxStatic*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* KelvoAccessibleFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("CPngButton"))
        return new CPngButtonAccessible(static_cast<CPngButton*>(object));
    if (className == QLatin1String("CNxListBox"))
        return new CNxListBoxAccessible(static_cast<CNxListBox*>(object));
    if (className == QLatin1String("CNxScrollBar"))
        return new CNxScrollBarAccessible(static_cast<CNxScrollBar*>(object));
    if (className == QLatin1String("CNxStatic"))
        return new CNxStaticAccessible(static_cast<CNxStatic*>(object));
    // A field made of several inputs (the four parts of an address) reads as one group of them.
    if (object->property("readerGroup").toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

void KelvoInstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(KelvoAccessibleFactory);
}
