#pragma once

#include <QMenu>

class CPlaybackState;

// The choice of sound and subtitle tracks: a popup window of its own, so that it shows over the
// engine's native picture. It lists what the playback state says at the moment it is built,
// sound by language (the audio description marked) and subtitles with "off", and checks the ones
// in use. Choosing reports the engine's id; the menu changes nothing itself.
class CKelvoTrackMenu final : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CKelvoTrackMenu)

public:
    explicit CKelvoTrackMenu(const CPlaybackState& now, QWidget* parent = nullptr);

    // Opens with its bottom-left corner at `anchor` (global), kept on the anchor's screen.
    void PopupAbove(const QPoint& anchor);

signals:
    void audioChosen(int id);
    void subtitleChosen(int id);
};
