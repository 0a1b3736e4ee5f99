#pragma once

// A channel database filled from a schedule list reply, for the schedule views' tests.
#include "protocol/CQuarnXML.h"
#include "tests/db/DbTestSupport.h"

#include <string>

namespace scheduletest {

// Three TV services (one locked, one scrambled), a single timer, a series with an active and a
// skipped episode, a series whose episodes are all skipped, a timer of a service the box no
// longer lists (22:30 to 00:15) and a 25-hour timer.
inline const char* const kBox = R"(
<pin error="0"/>
<svc_list>
  <sat idx="3" degree="192" name="Astra">
    <tp idx="7" streaming_possibility="1">
      <svc idx="12" type="0" blocked="1"><service num="1" lcn="10">Das Erste</service></svc>
      <svc idx="13" type="0" scrambled="1"><service num="2" lcn="11">Premium</service></svc>
      <svc idx="14" type="0"><service num="3" lcn="12">Sport 1</service></svc>
    </tp>
  </sat>
</svc_list>
<alarm_list>
  <alarm id="4" type="1" mode="1" days="0" stime="2014-03-06T20:00" etime="2014-03-06T21:00">
    <svc sat="3" type="0" idx="12">Das Erste</svc><evt id="501">Film</evt></alarm>
  <alarm id="5" type="1" mode="1" days="0" stime="2014-03-07T20:00" etime="2014-03-07T20:45">
    <svc sat="3" type="0" idx="14">Sport 1</svc><evt id="601">Match 1</evt><series id="7">League</series></alarm>
  <alarm id="6" type="1" mode="4" days="0" stime="2014-03-14T20:00" etime="2014-03-14T20:45">
    <svc sat="3" type="0" idx="14">Sport 1</svc><evt id="602">Match 2</evt><series id="7">League</series></alarm>
  <alarm id="8" type="1" mode="4" days="0" stime="2014-03-08T10:00" etime="2014-03-08T10:30">
    <svc sat="3" type="0" idx="13">Premium</svc><series id="9">Cartoons</series></alarm>
  <alarm id="10" type="0" mode="2" days="0" stime="2014-03-09T22:30" etime="2014-03-10T00:15">
    <svc sat="5" type="0" idx="99">Gone</svc><evt id="700">Late Show</evt></alarm>
  <alarm id="11" type="1" mode="3" days="42" stime="2014-03-11T08:00" etime="2014-03-12T09:00">
    <svc sat="3" type="0" idx="13">Premium</svc><evt id="800">Marathon</evt></alarm>
</alarm_list>
)";

// The same box with the schedules that follow the single timer removed.
inline const char* const kFewer = R"(
<pin error="0"/>
<svc_list>
  <sat idx="3" degree="192" name="Astra">
    <tp idx="7" streaming_possibility="1">
      <svc idx="12" type="0"><service num="1" lcn="10">Das Erste</service></svc>
    </tp>
  </sat>
</svc_list>
<alarm_list>
  <alarm id="4" type="1" mode="1" days="0" stime="2014-03-06T20:00" etime="2014-03-06T21:00">
    <svc sat="3" type="0" idx="12">Das Erste</svc><evt id="501">Film</evt></alarm>
</alarm_list>
)";

// Timers that need more than the one tuner: 4 and 5 overlap on two transponders, and episode 21
// of series 7 (listed after episode 22) overlaps 5; episode 22, timer 30 and the play timer 31 are
// alone.
inline const char* const kConflicts = R"(
<pin error="0"/>
<svc_list>
  <sat idx="3" degree="192" name="Astra">
    <tp idx="7" streaming_possibility="1">
      <svc idx="12" type="0"><service num="1" lcn="10">Das Erste</service></svc>
      <svc idx="14" type="0"><service num="3" lcn="12">Sport 1</service></svc>
    </tp>
    <tp idx="8" streaming_possibility="1">
      <svc idx="20" type="0"><service num="4" lcn="20">Arte</service></svc>
    </tp>
  </sat>
</svc_list>
<alarm_list>
  <alarm id="4" type="1" mode="1" days="0" stime="2014-03-06T20:00" etime="2014-03-06T21:00">
    <svc sat="3" type="0" idx="12">Das Erste</svc><evt id="501">Film</evt></alarm>
  <alarm id="5" type="1" mode="1" days="0" stime="2014-03-06T20:30" etime="2014-03-06T21:30">
    <svc sat="3" type="0" idx="20">Arte</svc><evt id="901">Doku</evt></alarm>
  <alarm id="22" type="1" mode="1" days="0" stime="2014-03-13T20:00" etime="2014-03-13T20:45">
    <svc sat="3" type="0" idx="14">Sport 1</svc><evt id="602">Match 2</evt><series id="7">League</series></alarm>
  <alarm id="21" type="1" mode="1" days="0" stime="2014-03-06T21:15" etime="2014-03-06T21:45">
    <svc sat="3" type="0" idx="14">Sport 1</svc><evt id="601">Match 1</evt><series id="7">League</series></alarm>
  <alarm id="30" type="1" mode="1" days="0" stime="2014-03-08T10:00" etime="2014-03-08T11:00">
    <svc sat="3" type="0" idx="20">Arte</svc><evt id="902">Alone</evt></alarm>
  <alarm id="31" type="0" mode="1" days="0" stime="2014-03-06T20:00" etime="2014-03-06T21:00">
    <svc sat="3" type="0" idx="20">Arte</svc><evt id="903">Watch</evt></alarm>
</alarm_list>
)";

class Box
{
public:
    bool Load(const std::string& body) { return dbtest::Reload(db, wrapper, dbtest::Reply(body)); }

    CQuarnWrapper wrapper;
    CQuarnXML reader{wrapper};
    CQuarnDataModel db{reader};
};

} // namespace scheduletest
