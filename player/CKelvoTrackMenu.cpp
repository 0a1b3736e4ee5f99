/*
 * Builds a checkable menu from the playback state's audio and subtitle track lists at
 * construction, with one exclusive QActionGroup per section so that only one entry in each shows
 * checked. Each entry's trigger emits audioChosen or subtitleChosen with the engine's track id,
 * and the menu contents do not change later. PopupAbove sizes the menu by its sizeHint, places it
 * above a global anchor within that screen's available area and opens it.
 */
#include "player/CKelvoTrackMenu.h"

#include "player/CPlaybackState.h"
#include "player/CTrackLanguages.h"
#include "res/CStringTable.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

CKelvoTrackMenu::CKelvoTrackMenu(const CPlaybackState& now, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("trackMenu"));
    // Generic over `report`, so each caller passes its own lambda capturing the id it must emit.
    const auto add = [this](const QString& text, bool checked, QActionGroup* group, auto report) {
        QAction* action = addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        group->addAction(action);
        connect(action, &QAction::triggered, this, report);
    };
    const CTrackListElement& audio = now.AudioTracks();
    addSection(CStringTable::Get(CStringTable::IDS_TRACK_AUDIO));
    auto* audioGroup = new QActionGroup(this);
    // Entries are numbered from 1 within a section, the number going into the label.
    int number = 0;
    for (const CTrackElement& track : audio.tracks) {
        const int id = track.id;
        add(CTrackLanguages::Label(track, ++number), id == audio.current, audioGroup,
            [this, id] { emit audioChosen(id); });
    }
    // With no audio tracks a disabled placeholder stands under the heading, which is always added.
    if (audio.tracks.isEmpty())
        addAction(CStringTable::Get(CStringTable::IDS_TRACK_NONE))->setEnabled(false);

    const CTrackListElement& subtitles = now.SubtitleTracks();
    // The subtitle section, unlike audio, appears only when there is at least one subtitle track.
    if (!subtitles.tracks.isEmpty()) {
        addSection(CStringTable::Get(CStringTable::IDS_TRACK_SUBTITLES));
        auto* subtitleGroup = new QActionGroup(this);
        // "Off" is checked when the current subtitle id is negative and reports -1 when chosen.
        add(CStringTable::Get(CStringTable::IDS_TRACK_OFF), subtitles.current < 0, subtitleGroup,
            [this] { emit subtitleChosen(-1); });
        // Restarted so subtitles are numbered from 1 too.
        number = 0;
        for (const CTrackElement& track : subtitles.tracks) {
            const int id = track.id;
            add(CTrackLanguages::Label(track, ++number), id == subtitles.current, subtitleGroup,
                [this, id] { emit subtitleChosen(id); });
        }
    }
}

void CKelvoTrackMenu::PopupAbove(const QPoint& anchor)
{
    const QSize size = sizeHint();
    // Subtracting the height puts the menu's bottom edge on the anchor.
    QPoint at(anchor.x(), anchor.y() - size.height());
    if (const QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect area = screen->availableGeometry();
        // The upper bound is kept at least area.left() so clamp's bounds stay ordered when the
        // menu is wider than the area; it then starts at the left edge. Example: area 0..1919,
        // width 300, anchor x 1800 gives x 1619.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        // Only the top is limited; near the top of the screen the menu is pushed down over the
        // anchor. With no screen at the anchor the position stays unadjusted.
        at.setY(std::max(at.y(), area.top()));
    }
    popup(at);
}
