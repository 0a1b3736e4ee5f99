/*
 * Maps numeric text ids to English source texts and returns them through the application's
 * installed translators. kEntries is a compile-time array kept in ascending id order, and the
 * static_assert checks that order when the code is built. Find binary-searches the array, Get and
 * Has are built on Find, and ResultText turns a result code into an id inside a given range, with
 * a fallback. QT_TRANSLATE_NOOP only marks each text for extraction under its context, so the
 * run-time lookup must name the same context, kContext, for any translation to be found.
 */
#include "res/CStringTable.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// lupdate files every text of the table under this context (see QT_TRANSLATE_NOOP below).
constexpr char kContext[] = "Kelvo";

// The text is both what Get returns when no translation exists and the key the translator looks
// up. Any change to its wording, spacing or punctuation, such as the trailing space in "Refresh "
// or the leading one in " Hour", leaves existing translations without a match until they are
// updated.
struct Entry
{
    // Ids are not checked for uniqueness: is_sorted accepts equal neighbours, and Find then
    // returns the first of them.
    int id;
    // Points to a string literal, so it lives as long as the program. Entries with identical text,
    // such as the three "TV" and the two "Protocol", always get the same translation, because
    // translate keys on context and text only. Placeholders such as %1 and %2 are filled by
    // callers after translation, and the %p, %I, %M, %Y, %b, %d, %a, %B and %A entries are
    // strftime-style formats, so a translation has to keep them.
    const char* text; // UTF-8
};

// Sorted by id; looked up by binary search.
constexpr std::array kEntries = std::to_array<Entry>({
    {100,
     QT_TRANSLATE_NOOP(
         "Kelvo", "OLE initialization failed.  Make sure that the OLE libraries are the correct version.")},
    {128, QT_TRANSLATE_NOOP("Kelvo", "Kelvo+")},
    {130, QT_TRANSLATE_NOOP("Kelvo", "Channel")},
    {131, QT_TRANSLATE_NOOP("Kelvo", "Schedule")},
    {132, QT_TRANSLATE_NOOP("Kelvo", "Setting")},
    {133, QT_TRANSLATE_NOOP("Kelvo", "Remote")},
    {134, QT_TRANSLATE_NOOP("Kelvo", "TV")},
    {135, QT_TRANSLATE_NOOP("Kelvo", "Radio")},
    {136, QT_TRANSLATE_NOOP("Kelvo", "Refresh ")},
    {138, QT_TRANSLATE_NOOP("Kelvo", "Save")},
    {142, QT_TRANSLATE_NOOP("Kelvo", "Program Guide")},
    {143, QT_TRANSLATE_NOOP("Kelvo", "TV")},
    {144, QT_TRANSLATE_NOOP("Kelvo", "ON AIR")},
    {145, QT_TRANSLATE_NOOP("Kelvo", "My Schedule")},
    {146, QT_TRANSLATE_NOOP("Kelvo", "TV")},
    {147, QT_TRANSLATE_NOOP("Kelvo", "Schedule Setting")},
    {148, QT_TRANSLATE_NOOP("Kelvo", "Timer Edit")},
    {150, QT_TRANSLATE_NOOP("Kelvo", "Numeric")},
    {151, QT_TRANSLATE_NOOP("Kelvo", "Alphabetic")},
    {152, QT_TRANSLATE_NOOP("Kelvo", "Group")},
    {153, QT_TRANSLATE_NOOP("Kelvo", "SAT")},
    {154, QT_TRANSLATE_NOOP("Kelvo", "TP")},
    {155, QT_TRANSLATE_NOOP("Kelvo", "PID")},
    {156, QT_TRANSLATE_NOOP("Kelvo", "Provider")},
    {157, QT_TRANSLATE_NOOP("Kelvo", "Service")},
    {158, QT_TRANSLATE_NOOP("Kelvo", "Type")},
    {159, QT_TRANSLATE_NOOP("Kelvo", "Play")},
    {160, QT_TRANSLATE_NOOP("Kelvo", "Recording")},
    {161, QT_TRANSLATE_NOOP("Kelvo", "Mode")},
    {162, QT_TRANSLATE_NOOP("Kelvo", "Once")},
    {163, QT_TRANSLATE_NOOP("Kelvo", "Daily")},
    {164, QT_TRANSLATE_NOOP("Kelvo", "Weekly")},
    {165, QT_TRANSLATE_NOOP("Kelvo", "Start Date")},
    {166, QT_TRANSLATE_NOOP("Kelvo", "Start Time")},
    {167, QT_TRANSLATE_NOOP("Kelvo", "Duration")},
    {169, QT_TRANSLATE_NOOP("Kelvo", "Nearby Set-top-boxes (STB) List")},
    {170, QT_TRANSLATE_NOOP("Kelvo", "Connected (DRAVIK STB)")},
    {171, QT_TRANSLATE_NOOP("Kelvo", "Scanning...")},
    {172, QT_TRANSLATE_NOOP("Kelvo", "Status of connected STB")},
    {173, QT_TRANSLATE_NOOP("Kelvo", "IP address (Enter manually)")},
    {174, QT_TRANSLATE_NOOP("Kelvo", "Protocol")},
    {175, QT_TRANSLATE_NOOP("Kelvo", "Parental Password of your STB (to view Locked channels)")},
    {176, QT_TRANSLATE_NOOP("Kelvo", "Web server username")},
    {177, QT_TRANSLATE_NOOP("Kelvo", "Web server password")},
    {178, QT_TRANSLATE_NOOP("Kelvo", "Stream to other device")},
    {179, QT_TRANSLATE_NOOP("Kelvo", "IP address")},
    {180, QT_TRANSLATE_NOOP("Kelvo", "Port")},
    {181, QT_TRANSLATE_NOOP("Kelvo", "Protocol")},
    {182, QT_TRANSLATE_NOOP("Kelvo", "No Information")},
    {183, QT_TRANSLATE_NOOP("Kelvo", "Unknown error")},
    {184, QT_TRANSLATE_NOOP("Kelvo", "Broken Information")},
    {185, QT_TRANSLATE_NOOP("Kelvo", "No Information")},
    {186, QT_TRANSLATE_NOOP("Kelvo", "Loading...")},
    {187, QT_TRANSLATE_NOOP("Kelvo", "Setting")},
    {188, QT_TRANSLATE_NOOP("Kelvo", "Setting saved")},
    {189, QT_TRANSLATE_NOOP("Kelvo", "STB Setting")},
    {190, QT_TRANSLATE_NOOP("Kelvo", "Need to set STB IP")},
    {191, QT_TRANSLATE_NOOP("Kelvo", "Confirm to Delete")},
    {192, QT_TRANSLATE_NOOP("Kelvo", "Do you want to delete this schedule?")},
    {193, QT_TRANSLATE_NOOP("Kelvo", "Error")},
    {194, QT_TRANSLATE_NOOP("Kelvo", "Already running")},
    {195, QT_TRANSLATE_NOOP("Kelvo", "Service Update Failure")},
    {196, QT_TRANSLATE_NOOP("Kelvo", "Service update failed")},
    {197, QT_TRANSLATE_NOOP("Kelvo", "Start Streaming Failure")},
    {198, QT_TRANSLATE_NOOP("Kelvo", "Start streaming failed")},
    {199, QT_TRANSLATE_NOOP("Kelvo", "Not available state")},
    {200, QT_TRANSLATE_NOOP("Kelvo", "Now playing")},
    {201, QT_TRANSLATE_NOOP("Kelvo", "Storage error")},
    {202, QT_TRANSLATE_NOOP("Kelvo", "PIN Code error")},
    {203, QT_TRANSLATE_NOOP("Kelvo", "Stop Streaming Failure")},
    {204, QT_TRANSLATE_NOOP("Kelvo", "Stop streaming failed")},
    {205, QT_TRANSLATE_NOOP("Kelvo", "Set Schedule Failure")},
    {206, QT_TRANSLATE_NOOP("Kelvo", "Slot allocation fail")},
    {207, QT_TRANSLATE_NOOP("Kelvo", "Collision")},
    {208, QT_TRANSLATE_NOOP("Kelvo", "Running")},
    {209, QT_TRANSLATE_NOOP("Kelvo", "Wrong value")},
    {210, QT_TRANSLATE_NOOP("Kelvo", "Unknown")},
    {211, QT_TRANSLATE_NOOP("Kelvo", "%p %I:%M")},
    {212, QT_TRANSLATE_NOOP("Kelvo", "%Y-%b-%d %a")},
    {213, QT_TRANSLATE_NOOP("Kelvo", "%Y-%B-%d %A")},
    {1000,
     QT_TRANSLATE_NOOP(
         "Kelvo", "The settings could not be written to disk. They stay in effect until Kelvo+ is closed.")},
    {1001, QT_TRANSLATE_NOOP("Kelvo", "IP address (Enter manually): fill in all four numbers of the STB's "
                                      "address, or leave all four blank.")},
    {1002, QT_TRANSLATE_NOOP("Kelvo",
                             "Stream to other device: fill in all four numbers of the device's IP address.")},
    {1003, QT_TRANSLATE_NOOP("Kelvo", "Stream to other device: the Port must be a number from 1 to 65535.")},
    {1004, QT_TRANSLATE_NOOP("Kelvo", "Type: choose Play or Recording.")},
    {1005, QT_TRANSLATE_NOOP("Kelvo", "Mode: choose Once, Daily or Weekly.")},
    {1100, QT_TRANSLATE_NOOP("Kelvo", "Next channel")},
    {1101, QT_TRANSLATE_NOOP("Kelvo", "Previous channel")},
    {1102, QT_TRANSLATE_NOOP("Kelvo", "Louder")},
    {1103, QT_TRANSLATE_NOOP("Kelvo", "Quieter")},
    {1104, QT_TRANSLATE_NOOP("Kelvo", "Mute")},
    {1105, QT_TRANSLATE_NOOP("Kelvo", "Pause or play")},
    {1106, QT_TRANSLATE_NOOP("Kelvo", "Full screen")},
    {1107, QT_TRANSLATE_NOOP("Kelvo", "Leave full screen")},
    {1108, QT_TRANSLATE_NOOP("Kelvo", "Next field or full screen")},
    {1109, QT_TRANSLATE_NOOP("Kelvo", "Channel list")},
    {1110, QT_TRANSLATE_NOOP("Kelvo", "Mini player")},
    {1111, QT_TRANSLATE_NOOP("Kelvo", "Normal player")},
    {1112, QT_TRANSLATE_NOOP("Kelvo", "Channel information")},
    {1113, QT_TRANSLATE_NOOP("Kelvo", "Guide grid")},
    {1114, QT_TRANSLATE_NOOP("Kelvo", "Now and next")},
    {1115, QT_TRANSLATE_NOOP("Kelvo", "Search the guide")},
    {1116, QT_TRANSLATE_NOOP("Kelvo", "Keys")},
    {1117, QT_TRANSLATE_NOOP("Kelvo", "Go to a channel by its number")},
    {1118, QT_TRANSLATE_NOOP("Kelvo", "Go to the typed channel now")},
    {1119, QT_TRANSLATE_NOOP("Kelvo", "Forget the typed channel number")},
    {1120, QT_TRANSLATE_NOOP("Kelvo", "Previous channel")},
    {1121, QT_TRANSLATE_NOOP("Kelvo", "Back to live")},
    {1130, QT_TRANSLATE_NOOP("Kelvo", "Sound and subtitles")},
    {1131, QT_TRANSLATE_NOOP("Kelvo", "Next sound track")},
    {1132, QT_TRANSLATE_NOOP("Kelvo", "Next subtitles")},
    {1140, QT_TRANSLATE_NOOP("Kelvo", "Wake box")},
    {1200, QT_TRANSLATE_NOOP("Kelvo", "Full screen")},
    {1201, QT_TRANSLATE_NOOP("Kelvo", "Minimize")},
    {1202, QT_TRANSLATE_NOOP("Kelvo", "Maximize")},
    {1203, QT_TRANSLATE_NOOP("Kelvo", "Close")},
    {1204, QT_TRANSLATE_NOOP("Kelvo", "Sort order")},
    {1205, QT_TRANSLATE_NOOP("Kelvo", "Channel group")},
    {1206, QT_TRANSLATE_NOOP("Kelvo", "Search channels")},
    {1207, QT_TRANSLATE_NOOP("Kelvo", "Channels")},
    {1208, QT_TRANSLATE_NOOP("Kelvo", "Volume")},
    {1209, QT_TRANSLATE_NOOP("Kelvo", "Previous day")},
    {1210, QT_TRANSLATE_NOOP("Kelvo", "Next day")},
    {1211, QT_TRANSLATE_NOOP("Kelvo", "Programs")},
    {1212, QT_TRANSLATE_NOOP("Kelvo", "Timers")},
    {1213, QT_TRANSLATE_NOOP("Kelvo", "Series recordings")},
    {1214, QT_TRANSLATE_NOOP("Kelvo", "%1, part %2 of 4")},
    {1215, QT_TRANSLATE_NOOP("Kelvo", "Events found")},
    {1216, QT_TRANSLATE_NOOP("Kelvo", "Two hours earlier")},
    {1217, QT_TRANSLATE_NOOP("Kelvo", "Two hours later")},
    {1218, QT_TRANSLATE_NOOP("Kelvo", "Day")},
    {1300, QT_TRANSLATE_NOOP("Kelvo", "Now")},
    {1301, QT_TRANSLATE_NOOP("Kelvo", "Loading guides %1 of %2")},
    {1302, QT_TRANSLATE_NOOP("Kelvo", "Next")},
    {1303, QT_TRANSLATE_NOOP("Kelvo", "Title or description")},
    {1304, QT_TRANSLATE_NOOP("Kelvo", "No guide")},
    {1305, QT_TRANSLATE_NOOP("Kelvo", "%1 events found")},
    {1400, QT_TRANSLATE_NOOP("Kelvo", "Remind me")},
    {1401, QT_TRANSLATE_NOOP("Kelvo", "Watch")},
    {1402, QT_TRANSLATE_NOOP("Kelvo", "On %1 at %2")},
    {1403, QT_TRANSLATE_NOOP("Kelvo", "Keep the screen on while watching")},
    {1404, QT_TRANSLATE_NOOP("Kelvo", "Remind me minutes before")},
    {1500, QT_TRANSLATE_NOOP("Kelvo", "Quick channel start")},
    {1501, QT_TRANSLATE_NOOP("Kelvo", "ON")},
    {1502, QT_TRANSLATE_NOOP("Kelvo", "OFF")},
    {1503, QT_TRANSLATE_NOOP("Kelvo", "Information")},
    {1504, QT_TRANSLATE_NOOP("Kelvo", "Service List")},
    {1505, QT_TRANSLATE_NOOP("Kelvo", "End Time")},
    {1506, QT_TRANSLATE_NOOP("Kelvo", "This timer's times cannot be shown for editing.")},
    {1507, QT_TRANSLATE_NOOP("Kelvo",
                             "This timer ends before it starts, so its times cannot be shown for editing.")},
    {1508, QT_TRANSLATE_NOOP("Kelvo", "Select Service")},
    {1509, QT_TRANSLATE_NOOP("Kelvo", " Hour")},
    {1510, QT_TRANSLATE_NOOP("Kelvo", " Min")},
    {1511, QT_TRANSLATE_NOOP("Kelvo", "Delete")},
    {1512, QT_TRANSLATE_NOOP("Kelvo", "Cancel")},
    {1513, QT_TRANSLATE_NOOP("Kelvo", "%1 Min")},
    {1514, QT_TRANSLATE_NOOP("Kelvo", "%1~%2 / %3 Min")},
    {1515, QT_TRANSLATE_NOOP("Kelvo", "%1~%2(%3 %4 %5 Mins)")},
    {1516, QT_TRANSLATE_NOOP("Kelvo", "Hour ")},
    {1517, QT_TRANSLATE_NOOP("Kelvo", "Hours")},
    {1518, QT_TRANSLATE_NOOP("Kelvo", "Language (takes effect at the next start)")},
    {1519, QT_TRANSLATE_NOOP(
               "Kelvo",
               "Resolution (%1x%2), Frame rate (%3), Aspect (%4)\nVideo (%5 - Video), Audio (%6 - Audio)")},
    {1600, QT_TRANSLATE_NOOP("Kelvo", "System")},
    {1601, QT_TRANSLATE_NOOP("Kelvo", "English")},
    {1602, QT_TRANSLATE_NOOP("Kelvo", "Deutsch")},
    {1700, QT_TRANSLATE_NOOP("Kelvo", "STB offline \u2014 retrying")},
    {1701, QT_TRANSLATE_NOOP("Kelvo", "STB hardware address")},
    {1800, QT_TRANSLATE_NOOP("Kelvo", "Timer Conflict")},
    {1801, QT_TRANSLATE_NOOP(
               "Kelvo", "This timer conflicts with %1: the box has no tuner free for it. Save it anyway?")},
    {1802, QT_TRANSLATE_NOOP("Kelvo", "It collides with %1.")},
    {1803, QT_TRANSLATE_NOOP("Kelvo", "conflicts with another timer")},
    {1804, QT_TRANSLATE_NOOP("Kelvo", "%1 on %2 at %3")},
    {1805, QT_TRANSLATE_NOOP("Kelvo", "%1 at %2")},
    {1806, QT_TRANSLATE_NOOP("Kelvo", "Tuners")},
    {1900, QT_TRANSLATE_NOOP("Kelvo", "No channel")},
    {1901, QT_TRANSLATE_NOOP("Kelvo", "Live")},
    {1902, QT_TRANSLATE_NOOP("Kelvo", "%1 behind live")},
    {1903, QT_TRANSLATE_NOOP("Kelvo", "The pause buffer is full: playing live again")},
    {1904, QT_TRANSLATE_NOOP("Kelvo", "The disk is full: playing live again")},
    {1905, QT_TRANSLATE_NOOP("Kelvo", "This stream cannot be paused while live")},
    {1906, QT_TRANSLATE_NOOP("Kelvo", "Pause buffer (MB)")},
    {2000, QT_TRANSLATE_NOOP("Kelvo", "Sound")},
    {2001, QT_TRANSLATE_NOOP("Kelvo", "Subtitles")},
    {2002, QT_TRANSLATE_NOOP("Kelvo", "Off")},
    {2003, QT_TRANSLATE_NOOP("Kelvo", "%1, audio description")},
    {2004, QT_TRANSLATE_NOOP("Kelvo", "Track %1")},
    {2005, QT_TRANSLATE_NOOP("Kelvo", "%1, teletext")},
    {2006, QT_TRANSLATE_NOOP("Kelvo", "No other tracks")},
    {2007, QT_TRANSLATE_NOOP("Kelvo", "Preferred sound languages")},
    {2008, QT_TRANSLATE_NOOP("Kelvo", "Subtitle language")},
});

// An entry added out of order fails the build here instead of breaking the binary search at run
// time.
static_assert(std::ranges::is_sorted(kEntries, {}, &Entry::id));

const Entry* Find(int id)
{
    // lower_bound with the id projection returns the first entry whose id is not below the one
    // asked for. Example: 137 lands on 138, which differs, so Find returns null; 138 lands on 138
    // and returns that entry.
    const auto it = std::ranges::lower_bound(kEntries, id, {}, &Entry::id);
    // Past the last entry, as for 5000, the iterator is end() and must not be dereferenced, so it
    // is tested first.
    return (it != kEntries.end() && it->id == id) ? &*it : nullptr;
}

} // namespace

QString CStringTable::Get(int id)
{
    // An id without an entry gives an empty QString, not an error text; ResultText adds that
    // fallback.
    const Entry* e = Find(id);
    // Through the application's translators, so that one installed translator applies to every
    // text at once; without one the English text comes back as it is.
    return e ? QCoreApplication::translate(kContext, e->text) : QString();
}

// True for exactly the ids listed in kEntries, gaps such as 129 or 168 giving false.
bool CStringTable::Has(int id)
{
    return Find(id) != nullptr;
}

// Example: base 190, code 3 and range 190 to 206 give 193, which is in range and listed, so its
// text comes back. Code 22 gives 212, which is outside the range. A code landing on a gap inside
// the range, with no entry, also falls back to IDS_UNKNOWN_ERROR.
QString CStringTable::ResultText(int base, int code, int first, int last)
{
    // Widened so that a hostile code cannot overflow into the table's range.
    const long long id = static_cast<long long>(base) + code;
    // first and last are widened to long long for the comparison too, so only a sum already inside
    // the int range is ever narrowed.
    if (id >= first && id <= last && Has(static_cast<int>(id)))
        return Get(static_cast<int>(id));
    return Get(IDS_UNKNOWN_ERROR);
}
