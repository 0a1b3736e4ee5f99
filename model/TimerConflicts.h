#pragma once

#include "model/CScheduleElement.h"
#include "model/Lists.h"

#include <QtGlobal>
#include <functional>
#include <unordered_set>

class CQuarnDataModel;

// When the box's tuners do not suffice for its timers. A recording holds a tuner for as long as it
// runs, and recordings on the same transponder share one; so timers conflict when, at some moment
// of one of their runs, the recordings running then need more transponders than the box has
// tuners. Play timers only switch the box's channel and never hold a tuner; neither do deleted
// timers nor series episodes that are switched off. Daily and weekly timers run on every day or
// week from their first start on, in local time.
namespace TimerConflicts {

// Two timers with the same key are received on the same transponder.
using TransponderOf = std::function<qint64(const CScheduleElement&)>;

// Whether the timer holds a tuner while it runs.
bool NeedsTuner(const CScheduleElement& timer);

// The timer of `others` that `timer` conflicts with, or none: at the earliest moment of one of its
// runs when the recordings then running (itself included) need more than `tuners` transponders,
// the first of `others` in list order running then on another transponder than its own. A timer
// of `others` that is `timer` itself, or has its id (it is the timer being changed), is left out.
const CScheduleElement* FirstConflict(const CScheduleElement& timer,
                                      const RefList<const CScheduleElement>& others, int tuners,
                                      const TransponderOf& transponderOf);

// Every timer of the database in list order, each episode of a series in place of its entry.
RefList<const CScheduleElement> Timers(const CQuarnDataModel& db);

// The transponder of a timer's service as the database knows it. A service it does not hold, or
// one on an unknown transponder, is taken to be alone on its transponder.
TransponderOf Transponders(const CQuarnDataModel& db);

// The rule against the database's own timers, with the tuner count of its settings.
const CScheduleElement* FirstConflict(const CQuarnDataModel& db, const CScheduleElement& timer);
// The ids of the database's timers that conflict with another of its timers.
std::unordered_set<int> ConflictingIds(const CQuarnDataModel& db);

} // namespace TimerConflicts
