/*
 * Builds the caption strip shared by the guide views. Make creates a hidden strip holding three
 * checkable text buttons carrying the grid, now-and-next and search command ids, with the shown
 * view's button checked. PlaceButtons aligns them to the strip's right end and returns the x left
 * free for the view's own controls, which TextButton also makes.
 */
#include "views/grid/KelvoGuideCaption.h"

#include "commands/KelvoCommandIds.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "ui/KelvoImageTable.h"

namespace KelvoGuideCaption {

CNxButton* TextButton(QWidget* strip, int commandId, const QString& text)
{
    const CKelvoRes& res = KelvoRes();
    auto* b = new CNxButton(strip, commandId);
    b->setText(text);
    // The font is only taken from the resources once they are loaded.
    if (res.IsLoaded())
        b->setFont(res.fontNormal12);
    b->SetTextColours(res.colorText, res.colorHot, res.colorPressed);
    b->SetTransparent(true);
    b->SetFlatBorderless(true);
    // Reached with Tab; a click leaves the keys where they were (the grid, the search field).
    b->setFocusPolicy(Qt::TabFocus);
    b->SizeToContent();
    return b;
}

QWidget* Make(QWidget* owner, int shown, std::array<CNxButton*, 3>& buttons)
{
    auto* strip = new QWidget(owner);
    strip->hide();
    strip->resize(600, kHeight);
    strip->setFixedHeight(kHeight);
    // ids, texts and the buttons array are paired index by index, in the order grid, now and next,
    // search.
    const int ids[] = {Kelvo::ID_SHOW_GRID, Kelvo::ID_SHOW_NOW_NEXT, Kelvo::ID_SHOW_GUIDE_SEARCH};
    const int texts[] = {CStringTable::IDS_CMD_GUIDE_GRID, CStringTable::IDS_CMD_NOW_NEXT,
                         CStringTable::IDS_CMD_GUIDE_SEARCH};
    for (size_t i = 0; i < buttons.size(); ++i) {
        CNxButton* b = TextButton(strip, ids[i], CStringTable::Get(texts[i]));
        b->SetImage(Kelvo::IDB_GUIDE, Kelvo::IDB_GUIDE_HOT);
        b->SetCheckedImage(Kelvo::IDB_GUIDE_CHECKED);
        b->setCheckable(true);
        b->setChecked(ids[i] == shown);
        // The button is sized again because TextButton sized it before its images were set.
        b->SizeToContent();
        buttons[i] = b;
    }
    return strip;
}

int PlaceButtons(const QWidget& strip, const std::array<CNxButton*, 3>& buttons)
{
    // The buttons are placed from the right, 6 pixels from the edge and 10 apart. For example, in
    // a 600-wide strip with buttons 80, 90 and 70 wide, search goes at 524, now and next at 424,
    // grid at 334, and 324 is returned.
    int x = strip.width() - 6;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        CNxButton* b = *it;
        x -= b->width();
        b->move(x, (strip.height() - b->height()) / 2);
        x -= 10;
    }
    return x;
}

} // namespace KelvoGuideCaption
