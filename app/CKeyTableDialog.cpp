/*
 * Shows the command table's keys as a two-column list in a skinned dialog. Lines flattens the
 * table's rows into key/description pairs, and the constructor joins each pair with a tab into one
 * list row. The list item splits that row on the tab again, both to draw the key column and the
 * description, and to give accessibility a comma-joined text.
 */
#include "app/CKeyTableDialog.h"

#include "app/CKelvoCommandTable.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxListBox.h"

#include <QPainter>

namespace {

constexpr QSize kClient(460, 420);
constexpr int kCaption = CKelvoDlgFrame::kCaptionHeight;
constexpr int kRowHeight = 30;
constexpr int kKeyColumn = 150;

// Two columns drawn from the skin: the key, then what it does.
class CKeyTableList final : public CNxListBox
{
public:
    explicit CKeyTableList(QWidget* parent) : CNxListBox(parent) {}

    // A stored row "F1\tKeys" is read out as "F1, Keys".
    QString AccessibleRowText(int index) const override
    {
        const QStringList parts = GetText(index).split(QLatin1Char('\t'));
        return parts.join(QStringLiteral(", "));
    }

protected:
    void DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const override
    {
        const CKelvoRes& res = KelvoRes();
        const QStringList parts = item.text.split(QLatin1Char('\t'));
        // The key rectangle starts 10 px in and is clipped to the first kKeyColumn pixels: for a
        // row at x 0 it spans 10..149. The description starts at 160 and stops 10 px before the
        // right edge.
        const QRect key =
            rect.adjusted(10, 0, 0, 0).intersected(QRect(rect.left(), rect.top(), kKeyColumn, rect.height()));
        const QRect what = rect.adjusted(kKeyColumn + 10, 0, -10, 0);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        p.setPen(item.selected ? res.colorSelectedText : res.colorColumn1);
        p.setFont(res.fontBold14);
        // value() returns an empty string when there is no tab, so such a row draws only its key
        // column.
        p.drawText(key, flags, p.fontMetrics().elidedText(parts.value(0), Qt::ElideRight, key.width()));
        p.setPen(res.colorText);
        p.setFont(res.fontNormal14);
        p.drawText(what, flags, p.fontMetrics().elidedText(parts.value(1), Qt::ElideRight, what.width()));
    }
};

} // namespace

std::vector<CKeyTableDialog::Line> CKeyTableDialog::Lines(const CKelvoCommandTable& table)
{
    std::vector<Line> lines;
    for (const CKelvoCommandTable::Row& row : table.Rows()) {
        // A row with keysText and at least one key gives a single line in place of all its keys. A
        // row without keys gives no line at all, even when it has keysText.
        if (!row.keysText.isEmpty() && !row.keys.isEmpty()) {
            lines.push_back({row.keysText, row.text});
            continue;
        }
        for (const QKeySequence& key : row.keys)
            lines.push_back({key.toString(QKeySequence::NativeText), row.text});
    }
    return lines;
}

CKeyTableDialog::CKeyTableDialog(const CKelvoCommandTable& table, QWidget* parent)
    : CKelvoDlgFrame(CStringTable::Get(CStringTable::IDS_CMD_KEY_TABLE), parent)
{
    setObjectName(QStringLiteral("KeyTable"));
    // The dialog deletes itself on close, so the caller need not keep or delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    SetDragByCaption(true);
    SetClientSize(kClient);
    m_list = new CKeyTableList(this);
    m_list->setObjectName(QStringLiteral("KeyTableList"));
    m_list->setAccessibleName(CStringTable::Get(CStringTable::IDS_CMD_KEY_TABLE));
    m_list->SetItemHeight(kRowHeight);
    m_list->SetVerticalScrollBarShown(true);
    m_list->SetBackgroundColor(KelvoRes().colorListBack);
    std::vector<QString> rows;
    for (const Line& line : Lines(table))
        rows.push_back(line.key + QLatin1Char('\t') + line.what);
    m_list->SetRows(std::move(rows));
    // The list fills the client area below the caption strip: 460 by 420 minus kCaption.
    PlaceInClient(m_list, QRect(0, kCaption, kClient.width(), kClient.height() - kCaption));
    m_list->setFocus();
}
