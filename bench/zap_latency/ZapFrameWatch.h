#pragma once

// What the zap benches watch of the engine: the pictures it displays, read through its video
// callbacks so that the figures do not depend on a screen grab.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>
#include <vlc/vlc.h>

namespace zapwatch {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

inline double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The pictures the engine displays: the time of each one that differs from the one before.
class FrameWatch
{
public:
    void Attach(libvlc_media_player_t* player)
    {
        libvlc_video_set_callbacks(player, &FrameWatch::Lock, nullptr, &FrameWatch::Display, this);
        libvlc_video_set_format(player, "RV32", kWidth, kHeight, kWidth * 4);
    }
    void Reset()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_changes.clear();
        m_last = 0;
    }
    std::vector<Clock::time_point> Changes()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_changes;
    }

private:
    static void* Lock(void* self, void** planes)
    {
        planes[0] = static_cast<FrameWatch*>(self)->m_pixels.data();
        return nullptr;
    }
    static void Display(void* self, void*)
    {
        auto* watch = static_cast<FrameWatch*>(self);
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < watch->m_pixels.size(); i += 7) {
            hash ^= watch->m_pixels[i];
            hash *= 1099511628211ull;
        }
        const std::lock_guard<std::mutex> lock(watch->m_lock);
        if (hash != watch->m_last)
            watch->m_changes.push_back(Clock::now());
        watch->m_last = hash;
    }

    std::vector<uint32_t> m_pixels = std::vector<uint32_t>(kWidth * kHeight);
    std::mutex m_lock;
    std::vector<Clock::time_point> m_changes;
    uint64_t m_last = 0;
};

// The first picture change that starts four changes in a row, each at most 250 ms after the one
// before; the very first picture is the engine's still preview and does not count.
inline Clock::time_point FindMotion(const std::vector<Clock::time_point>& changes)
{
    for (size_t i = 1; i + 3 < changes.size(); ++i) {
        bool steady = true;
        for (size_t k = i + 1; k <= i + 3 && steady; ++k)
            steady = Ms(changes[k - 1], changes[k]) <= 250.0;
        if (steady)
            return changes[i];
    }
    return {};
}

} // namespace zapwatch
