#pragma once

#include "views/common/CKelvoDlgFrame.h"

#include <QString>
#include <vector>

class CKelvoCommandTable;
class CNxListBox;

// The window's keys (F1), read from the command table itself, so the list shows exactly what the
// keys do and a new row's key appears in it without anyone remembering to add it.
class CKeyTableDialog final : public CKelvoDlgFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CKeyTableDialog)

public:
    struct Line
    {
        QString key;  // as the keyboard shows it, in the user's language
        QString what; // the row's text
        bool operator==(const Line&) const = default;
    };
    // One line per key of a row, in table order.
    static std::vector<Line> Lines(const CKelvoCommandTable& table);

    CKeyTableDialog(const CKelvoCommandTable& table, QWidget* parent);

    CNxListBox* List() const { return m_list; }

private:
    CNxListBox* m_list;
};
