#pragma once

// The sound and subtitle tracks the demo box sends with a service. Header only, so that tests can
// tell which tone belongs to which track without asking the box.
namespace DemoTracks {

// Every service speaks German first and English second, each as its own tone; some carry a third,
// German audio-description track. The tones of one service are far enough apart (a fifth and an
// octave) for a listener to tell them apart from a short piece of decoded sound.
inline int BaseTone(int ordinal)
{
    return 330 + (ordinal % 12) * 40;
}
inline int GermanTone(int ordinal)
{
    return BaseTone(ordinal);
}
inline int EnglishTone(int ordinal)
{
    return BaseTone(ordinal) * 3 / 2;
}
inline int DescriptionTone(int ordinal)
{
    return BaseTone(ordinal) * 2;
}
inline bool HasAudioDescription(int ordinal)
{
    return ordinal % 12 == 1;
}
// TV services the box reports as subtitled carry a DVB subtitle stream (German): a clock of the
// stream's seconds near the top of the picture.
inline bool HasSubtitles(int ordinal, int type)
{
    return type == 0 && ordinal % 6 == 0;
}

// Other TV services that the box reports as carrying teletext send teletext subtitles instead:
// the same clock on page 888 in German and on page 889 in English.
inline bool HasTeletextSubtitles(int ordinal, int type)
{
    return type == 0 && ordinal % 6 == 3;
}
constexpr int kTeletextGermanPage = 0x888;
constexpr int kTeletextEnglishPage = 0x889;

} // namespace DemoTracks
