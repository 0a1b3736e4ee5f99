#pragma once

#include <QRect>
#include <QString>

// An owner-drawn widget that is read as a list of rows without being a list box (the guide grid:
// one row per channel with the events it shows). A screen reader gets the rows as items, their
// text asked for whenever it is read, and the current row as the focused one.
class IKelvoReaderRows
{
public:
    virtual ~IKelvoReaderRows() = default;
    virtual int ReaderRowCount() const = 0;
    virtual QString ReaderRowText(int row) const = 0;
    // In widget coordinates; empty when the row is not shown.
    virtual QRect ReaderRowRect(int row) const = 0;
    // -1 when none.
    virtual int ReaderCurrentRow() const = 0;
};
