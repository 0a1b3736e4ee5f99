#pragma once

#include "model/CServiceElement.h"
#include "model/Lists.h"

#include <QString>
#include <QtGlobal>
#include <vector>

// Channel numbers typed digit by digit, as on a television's remote control. The entry goes to
// its channel once no longer number can begin with the digits typed, when the user confirms, or
// when no digit has come for a while; a number no channel carries is shown as such for a moment.
// Time is handed in by the caller, so the rules run without a clock or a window.
class CChannelNumberEntry final
{
public:
    // How long the entry waits for another digit, and how long "no such channel" stays.
    static constexpr qint64 kCommitMs = 2000;
    static constexpr qint64 kNoChannelMs = 1000;
    // More digits than any channel number a box gives out.
    static constexpr int kMaxDigits = 5;

    struct Channel
    {
        int number = 0;
        int key = -1;
    };
    using Channels = std::vector<Channel>;

    // The numbers the channel list shows for the services of one media type (0 TV, 1 radio) that
    // can be streamed, in the database's order.
    static Channels Of(const OwnedList<CServiceElement>& services, int mediaType);

    enum class Shown
    {
        Nothing,
        Digits,    // being typed
        NoChannel, // what was typed is no channel's number
    };

    // Each returns the key of the channel to go to, or -1. `channels` are the ones the user can
    // reach now, in the order the first of equal numbers wins.
    int Digit(int digit, const Channels& channels, qint64 nowMs);
    // The user confirms what is typed (Enter).
    int Commit(const Channels& channels, qint64 nowMs);
    // Escape: the digits typed are forgotten.
    void Cancel();
    // Time passed: a pause after the last digit commits, and "no such channel" goes away.
    int Poll(const Channels& channels, qint64 nowMs);

    bool IsTyping() const { return m_shown == Shown::Digits; }
    Shown Showing() const { return m_shown; }
    const QString& Digits() const { return m_digits; }
    // When Poll has something to do next; -1 when nothing waits.
    qint64 Deadline() const { return m_shown == Shown::Nothing ? -1 : m_deadline; }

private:
    int Resolve(const Channels& channels, qint64 nowMs);

    QString m_digits;
    Shown m_shown = Shown::Nothing;
    qint64 m_deadline = 0;
};
