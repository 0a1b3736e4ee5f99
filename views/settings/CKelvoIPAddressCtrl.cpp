/*
 * A four-part address editor made of line edits laid side by side, with dots painted between them.
 * Each user edit goes through OnEdited, which hands the field texts to CSettingsInput::Type,
 * writes back the texts it returns and moves focus to the field it picks. An event filter on the
 * fields adds moves between fields for the dot, space, arrow and backspace keys. fieldChanged
 * carries the edited field's index, or -1 when SetOctets replaced the texts; focus enters through
 * the first field, the only Tab stop.
 */
#include "views/settings/CKelvoIPAddressCtrl.h"

#include "res/CStringTable.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
// Inset used both for placing the fields and for the painted frame.
constexpr int kBorder = 1;

// Whether the typed text holds a dot or white space, which moves focus on even when the cursor is
// not at the end.
bool HasSeparator(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('.') || c.isSpace())
            return true;
    return false;
}
} // namespace

CKelvoIPAddressCtrl::CKelvoIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Screen readers take the four parts as one group (see KelvoAccessible).
    setProperty("readerGroup", true);
    // paintEvent fills the whole rectangle, so nothing behind it needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < kFields; ++i) {
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        // The filter sees each field's key presses before the line edit handles them.
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) { OnEdited(i, text); });
        m_fields[static_cast<size_t>(i)] = field;
    }
    setFocusProxy(m_fields[0]);
    // The fields are one stop for the Tab key, as in the platform's control.
    for (int i = 1; i < kFields; ++i)
        m_fields[static_cast<size_t>(i)]->setFocusPolicy(Qt::ClickFocus);
    PlaceFields();
}

QLineEdit* CKelvoIPAddressCtrl::Field(int index) const
{
    if (index < 0 || index >= kFields)
        return nullptr;
    return m_fields[static_cast<size_t>(index)];
}

CSettingsInput::Octets CKelvoIPAddressCtrl::Octets() const
{
    CSettingsInput::Octets octets;
    for (int i = 0; i < kFields; ++i)
        octets[static_cast<size_t>(i)] = m_fields[static_cast<size_t>(i)]->text();
    return octets;
}

void CKelvoIPAddressCtrl::SetOctets(const CSettingsInput::Octets& octets)
{
    // Nothing is written or emitted when the texts already match.
    if (octets == Octets())
        return;
    for (int i = 0; i < kFields; ++i)
        m_fields[static_cast<size_t>(i)]->setText(octets[static_cast<size_t>(i)]);
    emit fieldChanged(-1);
}

void CKelvoIPAddressCtrl::FocusField(int index)
{
    QLineEdit* field = Field(index);
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    // The whole field is selected so that typing replaces its text.
    field->selectAll();
}

void CKelvoIPAddressCtrl::OnEdited(int index, const QString& text)
{
    // The flag stops a nested call while this call rewrites the fields.
    if (m_applying)
        return;
    m_applying = true;
    QLineEdit* edited = m_fields[static_cast<size_t>(index)];
    // The cursor is saved first because setText moves it to the end.
    const int cursor = edited->cursorPosition();
    const CSettingsInput::Octets before = Octets();
    const CSettingsInput::Typed typed = CSettingsInput::Type(before, index, text);
    for (int i = 0; i < kFields; ++i) {
        QLineEdit* field = m_fields[static_cast<size_t>(i)];
        const QString& wanted = typed.octets[static_cast<size_t>(i)];
        if (field->text() != wanted) {
            field->setText(wanted);
            if (field == edited)
                field->setCursorPosition(std::min(cursor, static_cast<int>(wanted.size())));
        }
    }
    // A third digit moves on only when it was typed at the end of the field.
    const bool atEnd = edited->cursorPosition() == edited->text().size();
    // Typing a digit in the middle of a field does not jump on even when Type picks another field.
    if (typed.focus != index && (HasSeparator(text) || atEnd))
        FocusField(typed.focus);
    m_applying = false;
    emit fieldChanged(index);
}

int CKelvoIPAddressCtrl::IndexOf(const QObject* object) const
{
    for (int i = 0; i < kFields; ++i)
        if (m_fields[static_cast<size_t>(i)] == object)
            return i;
    return -1;
}

bool CKelvoIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    const int index = IndexOf(watched);
    // Anything other than a key press on one of the four fields is passed on unchanged.
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    const bool plain = !field->hasSelectedText();
    const int cursor = field->cursorPosition();
    switch (key->key()) {
    case Qt::Key_Period:
    case Qt::Key_Space:
        // The key is consumed either way, so no dot or space is ever inserted; an empty field
        // keeps the focus.
        if (!field->text().isEmpty() && index + 1 < kFields)
            FocusField(index + 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
        // Only without a selection, at the field's start and with no modifier does the key go to
        // the end of the previous field, so Backspace there deletes nothing.
        if (plain && cursor == 0 && index > 0 && key->modifiers() == Qt::NoModifier) {
            QLineEdit* previous = m_fields[static_cast<size_t>(index - 1)];
            previous->setFocus(Qt::OtherFocusReason);
            previous->deselect();
            previous->setCursorPosition(static_cast<int>(previous->text().size()));
            return true;
        }
        break;
    case Qt::Key_Right:
        // Likewise Right at the end of a field moves to the start of the next one.
        if (plain && cursor == field->text().size() && index + 1 < kFields &&
            key->modifiers() == Qt::NoModifier) {
            QLineEdit* next = m_fields[static_cast<size_t>(index + 1)];
            next->setFocus(Qt::OtherFocusReason);
            next->deselect();
            next->setCursorPosition(0);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

int CKelvoIPAddressCtrl::DotWidth() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('.')) + 4;
}

void CKelvoIPAddressCtrl::PlaceFields()
{
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    const int dot = DotWidth();
    // Inner width 200 with a dot width of 8 gives (200 - 24) / 4 = 44 per field.
    const int fieldWidth = std::max(0, (inner.width() - (kFields - 1) * dot) / kFields);
    int x = inner.left();
    for (QLineEdit* field : m_fields) {
        field->setGeometry(x, inner.top(), fieldWidth, inner.height());
        x += fieldWidth + dot;
    }
}

QSize CKelvoIPAddressCtrl::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // Room for four "0000" widths and three dots, one line plus six pixels high.
    return QSize(kFields * fm.horizontalAdvance(QStringLiteral("0000")) + (kFields - 1) * DotWidth(),
                 fm.height() + 6);
}

void CKelvoIPAddressCtrl::resizeEvent(QResizeEvent*)
{
    PlaceFields();
}

void CKelvoIPAddressCtrl::changeEvent(QEvent* event)
{
    // A new font changes the dot width, so the fields are placed again.
    if (event->type() == QEvent::FontChange)
        PlaceFields();
    QWidget::changeEvent(event);
}

void CKelvoIPAddressCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The Base color when enabled, the Window color when disabled.
    p.fillRect(rect(), palette().color(group, isEnabled() ? QPalette::Base : QPalette::Window));
    p.setPen(palette().color(group, QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(group, QPalette::Text));
    for (int i = 0; i + 1 < kFields; ++i) {
        const QRect left = m_fields[static_cast<size_t>(i)]->geometry();
        // Each dot sits right after the field to its left, as wide as the gap PlaceFields leaves.
        const QRect dot(left.right() + 1, left.top(), DotWidth(), left.height());
        p.drawText(dot, Qt::AlignCenter, QStringLiteral("."));
    }
}

void CKelvoIPAddressCtrl::SetReaderName(const QString& name)
{
    setAccessibleName(name);
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        // Each field's name is the group's name with the field's position counted from 1.
        m_fields[static_cast<size_t>(i)]->setAccessibleName(
            CStringTable::Get(CStringTable::IDS_ACC_ADDRESS_PART).arg(name).arg(i + 1));
    }
}
