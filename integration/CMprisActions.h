#pragma once

#include <functional>

// What the media keys and the desktop's player controls ask of the program. The composition root
// fills these with the same commands the window's keys and buttons run, so a desktop control
// takes no path of its own.
struct CMprisActions
{
    std::function<void()> raise;
    std::function<void()> quit;
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> playPause;
    std::function<void()> stop;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void(int volume)> setVolume; // 0..100
};
