#pragma once

#include <QWidget>
#include <array>

class CNxButton;

// The caption strip the three views of the guide across channels share: their own controls on
// the left, and on the right one button for each of the three (grid, now and next, search), the
// shown one checked. The buttons carry the views' command ids, so the frame's rows run them.
namespace KelvoGuideCaption {

static constexpr int kHeight = 38;

// A hidden strip of the caption bar's height, with the three buttons; `shown` is the command id
// of the view it belongs to.
QWidget* Make(QWidget* owner, int shown, std::array<CNxButton*, 3>& buttons);
// Puts the three buttons at the strip's right end; returns the x left free for the view's own.
int PlaceButtons(const QWidget& strip, const std::array<CNxButton*, 3>& buttons);
// A text button of the strip carrying `commandId` (0 none).
CNxButton* TextButton(QWidget* strip, int commandId, const QString& text);

} // namespace KelvoGuideCaption
