#pragma once

#include <QString>
#include <QtGlobal>

// A guide event the user asked to be reminded of. Kept as values (the guide record is replaced
// by every guide request) and with the settings, so that it outlives both the guide and the run.
struct CReminderElement
{
    int serviceKey = -1;
    qint64 start = 0; // box time
    QString title;

    bool operator==(const CReminderElement&) const = default;
};
