/*
 * Turns digits typed one at a time into a channel key. Digit appends to the typed text and waits,
 * with a deadline, while a longer channel number could still follow; otherwise it resolves at
 * once. Commit and Poll, the latter once the deadline has passed, resolve early, and Resolve
 * either returns the first matching key or shows "no channel" until Poll clears it.
 */
#include "app/CChannelNumberEntry.h"

namespace {

// The list shows numbers with four digits ("0042"), so both "42" and "0042" name channel 42.
bool LongerBegins(const QString& typed, int number)
{
    // For 42 the forms are "42" and "0042", so typed "4" or "004" can still grow into it.
    for (const QString& form : {QString::number(number), QString::asprintf("%04d", number)}) {
        if (form.size() > typed.size() && form.startsWith(typed))
            return true;
    }
    return false;
}

} // namespace

CChannelNumberEntry::Channels CChannelNumberEntry::Of(const OwnedList<CServiceElement>& services,
                                                      int mediaType)
{
    Channels channels;
    for (const auto& s : services) {
        if (s->type == mediaType && s->streamingPossible)
            channels.push_back({s->lcn, s->key});
    }
    return channels;
}

int CChannelNumberEntry::Digit(int digit, const Channels& channels, qint64 nowMs)
{
    if (digit < 0 || digit > 9)
        return -1;
    // A digit typed while nothing or "no channel" is shown starts a new entry.
    if (m_shown != Shown::Digits)
        m_digits.clear();
    m_digits += QChar(u'0' + digit);
    bool longer = false;
    for (const Channel& c : channels)
        longer = longer || LongerBegins(m_digits, c.number);
    // With channels 4 and 42, "4" waits, while "42" resolves at once.
    if (longer && m_digits.size() < kMaxDigits) {
        m_shown = Shown::Digits;
        m_deadline = nowMs + kCommitMs;
        return -1;
    }
    return Resolve(channels, nowMs);
}

int CChannelNumberEntry::Commit(const Channels& channels, qint64 nowMs)
{
    return m_shown == Shown::Digits ? Resolve(channels, nowMs) : -1;
}

void CChannelNumberEntry::Cancel()
{
    m_digits.clear();
    m_shown = Shown::Nothing;
}

int CChannelNumberEntry::Poll(const Channels& channels, qint64 nowMs)
{
    if (m_shown == Shown::Nothing || nowMs < m_deadline)
        return -1;
    if (m_shown == Shown::Digits)
        return Resolve(channels, nowMs);
    Cancel();
    return -1;
}

int CChannelNumberEntry::Resolve(const Channels& channels, qint64 nowMs)
{
    // toInt drops leading zeros, so "0042" matches 42.
    const int number = m_digits.toInt();
    for (const Channel& c : channels) {
        if (c.number == number) {
            Cancel();
            return c.key;
        }
    }
    m_shown = Shown::NoChannel;
    m_deadline = nowMs + kNoChannelMs;
    return -1;
}
