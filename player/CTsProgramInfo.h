#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// What the programme map of a live transport stream says of its elementary streams that the engine
// does not pass on: above all, which sound track is the audio description (ISO 639 descriptor,
// audio type 3, "visual impaired commentary"). Fed datagram by datagram by the relay's thread and
// read from any other; the engine names its tracks by these same PIDs.
class CTsProgramInfo final
{
public:
    struct Stream
    {
        std::string language; // ISO 639-2 as sent, lower case; empty when none
        int audioType = 0;    // 0 undefined, 1 clean effects, 2 hearing impaired, 3 description
        bool operator==(const Stream&) const = default;
    };

    // Plain transport stream packets or RTP carrying them, as CTsPcrShifter takes them.
    void Process(const uint8_t* data, size_t size);
    // The streams of the first programme, by PID; empty until its map has been seen.
    std::map<int, Stream> Streams() const;

private:
    void Packet(const uint8_t* p);
    void Section(const uint8_t* s, size_t size);

    mutable std::mutex m_mutex;
    std::map<int, Stream> m_streams; // guarded by m_mutex
    int m_pmtPid = -1;               // the relay thread's alone
};
