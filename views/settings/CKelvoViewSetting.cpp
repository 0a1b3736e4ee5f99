/*
 * Builds the box settings form from fixed dialog-unit rectangles, records each control's template
 * position in m_items, and lets Layout move them all by one centring or scroll offset.
 * LoadFromSettings keeps a CBoxConnection in m_stored, and LoadControls spreads it over the fields
 * through CSettingsInput. Values collects the fields back, CheckInput validates them and focuses
 * the faulty field, and SaveToSettings combines them with m_stored. SetActive runs a UPnP search
 * whose events update m_boxes, which the nearby list shows. SyncConnectedBox ties the list's
 * selection and the "connected" label to the typed box address.
 */
#include "views/settings/CKelvoViewSetting.h"

#include "commands/KelvoCommandIds.h"
#include "discovery/CFindUPnpDevice.h"
#include "player/CTrackLanguages.h"
#include "res/CKelvoLanguage.h"
#include "res/CStringTable.h"
#include "ui/CDialogUnits.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoComboBox.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "ui/CNxStatic.h"
#include "ui/KelvoImageTable.h"
#include "views/settings/CFormScroller.h"
#include "views/settings/CKelvoIPAddressCtrl.h"
#include "views/settings/CKelvoScanIPListBox.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

namespace {
// The form's template: control rectangles in dialog units. The drop-down lists get the height
// of the edit fields: their template height includes the dropped-down list.
constexpr int kEditHeight = 15;
// Labels and headings reach up to the fields (at 396): translations run longer than the English.
constexpr int kLabelWidth = 384;
// The language row sits in the gap below the box's fields: the rows at the form's foot are cut off
// in a window of the frame's smallest size, and the language must be reachable there.
constexpr int kLanguageTop = 194;
// The box's tuner count follows the languages at the form's foot.
constexpr int kTunersTop = 366;
// The box MAC row sits one row (18 dlu) below the tuner count at 366.
constexpr int kBoxMacTop = 384;
// Tops of the separator lines, each just below a heading: the headings span 0–12, 84–96 and
// 216–228. BuildControls converts them to pixels, and paintEvent draws them relative to the
// block's top.
constexpr int kSeparatorTops[] = {15, 98, 231};
// The block's smallest width: the fields end at 396 + 120 = 516, so the block never gets narrower
// than the field column's right edge.
constexpr int kContentWidthDlu = 516;
// Pixels between the Save button's right edge and the block's right edge. Place uses it as it
// stands, with no dialog-unit conversion.
constexpr int kSaveRightGap = 45;
constexpr int kSaveFrames = 3;
// The port field accepts 0 to 5 digits only. Whether the number is a usable port is left to
// CSettingsInput::Check.
constexpr int kPortDigits = 5;
// The tuner counts the form offers; a stored count beyond them shows no row and is kept.
constexpr int kMaxTunersOffered = 8;

// One row of the label table: its control id, its rectangle in dialog units, its string id, and a
// pointer to the CKelvoRes font member, read from KelvoRes() when the label is built.
struct LabelSpec
{
    int id;
    QRect dlu;
    int text;
    const QFont CKelvoRes::*font;
};

// The table order is the creation order, and so the tab order. BuildControls inserts the nearby
// list just before the status title.
const LabelSpec kLabels[] = {
    {CKelvoViewSetting::IDC_NEARBY_TITLE, QRect(0, 0, 370, 12), CStringTable::IDS_NEARBY_LIST,
     &CKelvoRes::fontBold18},
    {CKelvoViewSetting::IDC_CONNECTED, QRect(378, 0, 138, 12), CStringTable::IDS_CONNECTED,
     &CKelvoRes::fontBold15},
    {CKelvoViewSetting::IDC_STATUS_TITLE, QRect(0, 84, 390, 12), CStringTable::IDS_STATUS_OF_STB,
     &CKelvoRes::fontBold18},
    {CKelvoViewSetting::IDC_ADDRESS_LABEL, QRect(6, 102, kLabelWidth, 12), CStringTable::IDS_IP_MANUAL,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_PROTOCOL_LABEL, QRect(6, 121, kLabelWidth, 12), CStringTable::IDS_PROTOCOL,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_PIN_LABEL, QRect(6, 138, kLabelWidth, 12), CStringTable::IDS_PARENTAL_PASSWORD,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_USER_LABEL, QRect(6, 156, kLabelWidth, 12), CStringTable::IDS_WEB_USER,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_PASSWORD_LABEL, QRect(6, 174, kLabelWidth, 12), CStringTable::IDS_WEB_PASSWORD,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_TUNERS_LABEL, QRect(6, kTunersTop, kLabelWidth, 12), CStringTable::IDS_TUNERS,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_STOD_TITLE, QRect(0, 216, 390, 12), CStringTable::IDS_STREAM_OTHER,
     &CKelvoRes::fontBold18},
    {CKelvoViewSetting::IDC_STOD_ADDRESS_LABEL, QRect(6, 234, kLabelWidth, 12), CStringTable::IDS_OTHER_IP,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_STOD_PORT_LABEL, QRect(6, 252, kLabelWidth, 12), CStringTable::IDS_OTHER_PORT,
     &CKelvoRes::fontBold14},
    {CKelvoViewSetting::IDC_STOD_PROTOCOL_LABEL, QRect(6, 270, kLabelWidth, 12),
     CStringTable::IDS_OTHER_PROTOCOL, &CKelvoRes::fontBold14},
};

// The object name that Control(id) later looks a child up by; each id gives its own name.
QString ControlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

// Each row's data is the enum value and its text is only its label, so selection and reading work
// by value through SelectProtocol and SelectedProtocol.
void FillProtocols(CKelvoComboBox* combo)
{
    combo->addItem(QStringLiteral("RTP"), int(CBoxSettings::RTP));
    combo->addItem(QStringLiteral("UDP"), int(CBoxSettings::UDP));
    combo->addItem(QStringLiteral("HLS"), int(CBoxSettings::HLS));
}

// Rows are chosen by the value they carry, not by their position; an unknown value selects none.
void SelectProtocol(CKelvoComboBox* combo, int value)
{
    // findData gives -1 for a missing value, and setCurrentIndex(-1) leaves the combo with no
    // current row.
    combo->setCurrentIndex(combo->findData(value));
}

// Returns -1 when no row is current, otherwise the row's data. It also reads the tuner combo,
// whose data is the count itself.
int SelectedProtocol(const CKelvoComboBox* combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// The caption bar's part of the view: it lays out the title and the Save button over the width
// of the form block, centred in whatever width the bar gives it.
class CCaptionContent final : public QWidget
{
public:
    // The part paints no background of its own and keeps the caption bar's fixed height.
    explicit CCaptionContent(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
        setFixedHeight(CKelvoViewSetting::kCaptionHeight);
    }

    // Example: a width of 800 and a content width of 600 give x = 100, so Save's right edge lands
    // at 100 + 600 − 45 = 655. Both widgets are centred vertically.
    void Place(QWidget* title, QWidget* save, int contentWidth)
    {
        const int x = (width() - contentWidth) / 2;
        title->move(x, (height() - title->height()) / 2);
        save->move(x + contentWidth - save->width() - kSaveRightGap, (height() - save->height()) / 2);
    }

    // Set by the view to LayoutCaption, so that title and Save are placed again whenever the bar
    // resizes this part.
    std::function<void()> onResize;

protected:
    // A resize that arrives before onResize is set does nothing.
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
};
} // namespace

// The view has nothing to tell the frame: Save reaches it as a command from the caption bar.
CKelvoViewSetting::CKelvoViewSetting(CMainFrameMessages&, QWidget* parent) : QWidget(parent), m_frame(this)
{
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.SetSkinBorders(true);
    m_frame.Apply();
    // Controls must exist before LoadControls writes into them.
    BuildControls();
    LoadControls(m_stored);
    setObjectName(QStringLiteral("settingView"));
    // The scroller comes last. Its callback lays the form out again and repaints it whenever the
    // scroll position changes.
    m_scroller = new CFormScroller(*this, [this] {
        Layout();
        update();
    });
}

CKelvoViewSetting::~CKelvoViewSetting()
{
    // The search goes first: no event may reach a half-destroyed form.
    m_finder.reset();
}

void CKelvoViewSetting::BuildControls()
{
    const CKelvoRes& res = KelvoRes();
    const CDialogUnits units;
    // Records the template position in pixels, before any offset. Layout later moves each widget
    // to that position plus the current offset.
    auto place = [&](QWidget* widget, int id, const QRect& dlu) {
        widget->setObjectName(ControlName(id));
        widget->setGeometry(units.ToPixels(dlu));
        m_items.push_back({widget, widget->pos()});
    };

    // Child order is the template's: the tab order follows it.
    for (const LabelSpec& spec : kLabels) {
        if (spec.id == IDC_STATUS_TITLE) {
            m_list = new CKelvoScanIPListBox(this, IDC_NEARBY_LIST);
            m_list->setFont(res.fontBold14);
            // The list never shows its own scroll bar, and it reports selection changes, which
            // OnRowSelected turns into the box address.
            m_list->SetVerticalScrollBarShown(false);
            m_list->SetNotify(true);
            m_list->SetEmptyText(CStringTable::Get(CStringTable::IDS_LIST_EMPTY));
            m_list->SetTextColours(res.colorText, res.colorSelectedText);
            place(m_list, IDC_NEARBY_LIST, QRect(6, 18, 296, 66));
            connect(m_list, &CNxListBox::selectionChanged, this, &CKelvoViewSetting::OnRowSelected);
        }
        auto* label = new CNxStatic(CStringTable::Get(spec.text), this);
        label->setFont(res.*spec.font);
        label->SetTransparent(true);
        // The "connected" label stays hidden until SyncConnectedBox finds the typed address among
        // the found boxes.
        label->SetTextColour(spec.id == IDC_CONNECTED ? res.colorSelectedText : res.colorText);
        place(label, spec.id, spec.dlu);
        if (spec.id == IDC_CONNECTED) {
            m_connected = label;
            label->hide();
        }
    }

    // Every plain field sits in the same column: x 396, 120 dlu wide, kEditHeight high.
    auto edit = [&](int id, int y, bool password) {
        auto* field = new QLineEdit(this);
        field->setFont(res.fontNormal12);
        if (password)
            field->setEchoMode(QLineEdit::Password);
        place(field, id, QRect(396, y, 120, kEditHeight));
        return field;
    };
    // Each combo made here carries the three protocol rows.
    auto combo = [&](int id, int y) {
        auto* list = new CKelvoComboBox(this, id);
        list->setFont(res.fontNormal12);
        list->SetColours(list->SelectedBackground(), res.colorBlack, res.colorText);
        FillProtocols(list);
        place(list, id, QRect(396, y, 120, kEditHeight));
        return list;
    };
    auto address = [&](int id, int y) {
        auto* control = new CKelvoIPAddressCtrl(this);
        control->setFont(res.fontNormal12);
        place(control, id, QRect(396, y, 120, kEditHeight));
        return control;
    };
    // The default y of 216 is the stream-other heading line, where its ON/OFF pair sits at x 408
    // and 472. SizeToContent runs after place, and the extent loop reads each widget's current
    // size, so the sized width counts.
    auto radio = [&](int id, int x, const QString& text, int y = 216) {
        auto* button = new CNxButton(this, id);
        button->setFont(res.fontNormal12);
        button->setText(text);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->SetFlatBorderless(true);
        button->SetTransparent(true);
        button->SetTextColours(res.colorText, res.colorHot, res.colorPressed);
        button->SetImage(Kelvo::IDB_RADIO_MARK);
        button->SetCheckedImage(Kelvo::IDB_RADIO_MARK_CHECKED);
        place(button, id, QRect(x, y, 36, 12));
        button->SizeToContent();
        return button;
    };

    m_address = address(IDC_ADDRESS, 102);
    m_protocol = combo(IDC_PROTOCOL, 120);
    m_pin = edit(IDC_PIN, 138, true);
    m_user = edit(IDC_USER, 156, false);
    m_password = edit(IDC_PASSWORD, 174, true);
    // Built here, in reading order: the frame's Tab follows the order the children were made in.
    {
        auto* label = new CNxStatic(CStringTable::Get(CStringTable::IDS_LANGUAGE), this);
        label->setFont(res.fontBold14);
        label->SetTransparent(true);
        label->SetTextColour(res.colorText);
        place(label, IDC_LANGUAGE_LABEL, QRect(6, kLanguageTop, kLabelWidth, 12));
        m_language = new CKelvoComboBox(this, IDC_LANGUAGE);
        m_language->setFont(res.fontNormal12);
        m_language->SetColours(m_language->SelectedBackground(), res.colorBlack, res.colorText);
        // The system row carries an empty code, so Language() returns an empty string for it.
        m_language->addItem(CStringTable::Get(CStringTable::IDS_LANG_SYSTEM), QString());
        for (const CKelvoLanguage::Entry& entry : CKelvoLanguage::Shipped())
            m_language->addItem(CStringTable::Get(entry.nameId), QString::fromLatin1(entry.code));
        m_language->setCurrentIndex(0);
        // The combo sits one dialog unit above its label's top, as the tuner combo does.
        place(m_language, IDC_LANGUAGE, QRect(396, kLanguageTop - 1, 120, kEditHeight));
    }
    m_stodOn = radio(IDC_STOD_ON, 408, CStringTable::Get(CStringTable::IDS_ON));
    m_stodOff = radio(IDC_STOD_OFF, 472, CStringTable::Get(CStringTable::IDS_OFF));
    m_stodAddress = address(IDC_STOD_ADDRESS, 234);
    m_stodPort = edit(IDC_STOD_PORT, 252, false);
    // The pattern also matches an empty text, so a blank port passes the validator and is left to
    // CheckInput.
    m_stodPort->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kPortDigits)), m_stodPort));
    // The placeholder value until LoadControls sets the stored port.
    m_stodPort->setText(QStringLiteral("0"));
    m_stodProtocol = combo(IDC_STOD_PROTOCOL, 270);
    // This computer's own choices, each an ON/OFF pair of its own: the form's other ON/OFF pair
    // shares the parent, and auto-exclusive buttons of one parent would form a single group.
    const auto choice = [&](int labelId, const QString& text, int onId, int offId, int y) {
        auto* label = new CNxStatic(text, this);
        label->setFont(res.fontBold14);
        label->SetTransparent(true);
        label->SetTextColour(res.colorText);
        place(label, labelId, QRect(6, y, kLabelWidth, 12));
        CNxButton* on = radio(onId, 408, CStringTable::Get(CStringTable::IDS_ON), y);
        CNxButton* off = radio(offId, 472, CStringTable::Get(CStringTable::IDS_OFF), y);
        // A QButtonGroup is exclusive by default, so each pair excludes only its own partner.
        auto* pair = new QButtonGroup(this);
        pair->addButton(on);
        pair->addButton(off);
        // ON is the default until SetQuickStart or SetKeepScreenOn chooses otherwise.
        on->setChecked(true);
        // A reader says what an ON/OFF choice turns on or off.
        for (CNxButton* button : {on, off})
            button->setAccessibleName(text + QStringLiteral(": ") + button->text());
        return std::pair{on, off};
    };
    std::tie(m_quickStartOn, m_quickStartOff) =
        choice(IDC_QUICK_START_LABEL, CStringTable::Get(CStringTable::IDS_QUICK_START), IDC_QUICK_START_ON,
               IDC_QUICK_START_OFF, 294);
    std::tie(m_keepScreenOn, m_keepScreenOff) =
        choice(IDC_KEEP_SCREEN_ON_LABEL, CStringTable::Get(CStringTable::IDS_KEEP_SCREEN_ON),
               IDC_KEEP_SCREEN_ON_ON, IDC_KEEP_SCREEN_ON_OFF, 312);
    // Languages, also this computer's choice: by name or code, most wanted first.
    const auto languages = [&](int labelId, int text, int fieldId, int y) {
        auto* label = new CNxStatic(CStringTable::Get(text), this);
        label->setFont(res.fontBold14);
        label->SetTransparent(true);
        label->SetTextColour(res.colorText);
        // These labels are 191 dlu wide, narrower than the other labels.
        place(label, labelId, QRect(6, y, 191, 12));
        auto* field = new QLineEdit(this);
        field->setFont(res.fontNormal12);
        field->setAccessibleName(CStringTable::Get(text));
        place(field, fieldId, QRect(396, y, 120, kEditHeight));
        return field;
    };
    m_audioLanguages = languages(IDC_AUDIO_LANGUAGES_LABEL, CStringTable::IDS_SETTING_AUDIO_LANGUAGES,
                                 IDC_AUDIO_LANGUAGES, 330);
    m_subtitleLanguage = languages(IDC_SUBTITLE_LANGUAGE_LABEL, CStringTable::IDS_SETTING_SUBTITLE_LANGUAGE,
                                   IDC_SUBTITLE_LANGUAGE, 348);
    m_tuners = new CKelvoComboBox(this, IDC_TUNERS);
    m_tuners->setFont(res.fontNormal12);
    m_tuners->SetColours(m_tuners->SelectedBackground(), res.colorBlack, res.colorText);
    // Row data is the count itself, 1 to 8. A stored 9 finds no row, and SelectedProtocol then
    // reads -1.
    for (int n = 1; n <= kMaxTunersOffered; ++n)
        m_tuners->addItem(QString::number(n), n);
    place(m_tuners, IDC_TUNERS, QRect(396, kTunersTop - 1, 120, kEditHeight));
    {
        // How the box is woken, after the tuner count.
        const QString text = CStringTable::Get(CStringTable::IDS_BOX_MAC);
        auto* label = new CNxStatic(text, this);
        label->setFont(res.fontBold14);
        label->SetTransparent(true);
        label->SetTextColour(res.colorText);
        place(label, IDC_BOX_MAC_LABEL, QRect(6, kBoxMacTop, kLabelWidth, 12));
        m_boxMac = edit(IDC_BOX_MAC, kBoxMacTop, false);
        // Lets through partial input while typing: up to six groups of 0–2 hex digits, split by
        // ':' or '-', even mixed. BoxMac checks the whole form.
        m_boxMac->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("([0-9A-Fa-f]{0,2}[:-]){0,5}[0-9A-Fa-f]{0,2}")), m_boxMac));
        m_boxMac->setAccessibleName(text);
    }

    // The form's labels are drawn beside their fields, not tied to them; a screen reader gets the
    // label's words as the field's name.
    const auto label = [](int text) { return CStringTable::Get(text); };
    m_list->setAccessibleName(label(CStringTable::IDS_NEARBY_LIST));
    m_address->SetReaderName(label(CStringTable::IDS_IP_MANUAL));
    m_protocol->setAccessibleName(label(CStringTable::IDS_PROTOCOL));
    m_pin->setAccessibleName(label(CStringTable::IDS_PARENTAL_PASSWORD));
    m_user->setAccessibleName(label(CStringTable::IDS_WEB_USER));
    m_password->setAccessibleName(label(CStringTable::IDS_WEB_PASSWORD));
    m_tuners->setAccessibleName(label(CStringTable::IDS_TUNERS));
    m_stodAddress->SetReaderName(label(CStringTable::IDS_OTHER_IP));
    m_stodPort->setAccessibleName(label(CStringTable::IDS_OTHER_PORT));
    m_stodProtocol->setAccessibleName(label(CStringTable::IDS_OTHER_PROTOCOL));
    m_language->setAccessibleName(label(CStringTable::IDS_LANGUAGE));
    // The stream-other ON/OFF pair is named after its heading, e.g. heading text, then ": ", then
    // "ON".
    for (QAbstractButton* button : {m_stodOn, m_stodOff})
        button->setAccessibleName(label(CStringTable::IDS_STREAM_OTHER) + QStringLiteral(": ") +
                                  button->text());

    // Any edit of the box address fields matches the list and the "connected" label to it again.
    connect(m_address, &CKelvoIPAddressCtrl::fieldChanged, this, &CKelvoViewSetting::SyncConnectedBox);
    // Whichever way ON gets or loses its check (a click, the arrow keys within the group, loading),
    // the target's fields follow it.
    connect(m_stodOn, &QAbstractButton::toggled, this, &CKelvoViewSetting::SetStodEnabled);

    // The block's extent; the "connected" label sits at the right end of the first line and
    // counts only towards the left and top.
    QRect extent;
    // left and top come from every control, the "connected" label included. The extent's right and
    // bottom leave that label out.
    int left = 0;
    int top = 0;
    bool first = true;
    for (const DlgItemCoord& item : m_items) {
        const QRect r(item.position, item.window->size());
        left = first ? r.left() : std::min(left, r.left());
        top = first ? r.top() : std::min(top, r.top());
        first = false;
        if (item.window != m_connected)
            extent = extent.united(r);
    }
    // left + width is used because QRect::right() is one pixel short of the edge.
    const int right = std::max(extent.left() + extent.width(), units.X(kContentWidthDlu));
    // The block's size measured from its top-left control, so m_content covers only the form and
    // no empty margin.
    m_content = QSize(right - left, extent.top() + extent.height() - top);
    for (const int dlu : kSeparatorTops)
        m_separatorTops.push_back(units.Y(dlu));

    // The caption part: a hidden child of the view until the frame gives it to its caption bar.
    auto* caption = new CCaptionContent(this);
    // Hidden while it is still the view's child; ShowCaption shows it only after the frame has
    // moved it elsewhere.
    caption->hide();
    m_title = new CNxStatic(CStringTable::Get(CStringTable::IDS_NEARBY_LIST), caption);
    m_title->setFont(res.fontBold15);
    m_title->SetTransparent(true);
    m_title->SetTextColour(res.colorText);
    // Sized to its text so that Place can centre it by its real height.
    m_title->SizeToText();
    m_save = new CKelvoButton(caption, Kelvo::ID_SAVE_SETTINGS);
    m_save->setObjectName(QStringLiteral("saveSettings"));
    m_save->SetImage(Kelvo::IDB_SAVE, kSaveFrames);
    m_save->SetText(CStringTable::Get(CStringTable::IDS_SAVE));
    m_save->SetTransparent(true);
    m_save->SetTextColours(res.colorWhite, res.colorPressed, res.colorHot, res.colorImageButtonDisabled,
                           res.colorPressed);
    caption->onResize = [this] { LayoutCaption(); };
    m_caption = caption;

    // The list's first display takes place with no address matched.
    m_boxes.SyncConnectedBox(std::nullopt);
    ShowBoxes();
}

QWidget* CKelvoViewSetting::CaptionContent() const
{
    return m_caption.data();
}

QWidget* CKelvoViewSetting::Control(int id) const
{
    // Searches direct children only. Widgets under the caption part or inside an address control
    // are not found, and an unknown id gives null.
    return findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

void CKelvoViewSetting::LoadFromSettings(const CBoxConnection& connection)
{
    // Kept because SetActive reloads it and SaveToSettings builds on it.
    m_stored = connection;
    LoadControls(connection);
}

void CKelvoViewSetting::LoadControls(const CBoxConnection& connection)
{
    const CSettingsInput::Values values = CSettingsInput::FromConnection(connection);
    m_address->SetOctets(values.boxAddress);
    SelectProtocol(m_protocol, values.streamingProtocol);
    m_pin->setText(values.pinCode);
    m_user->setText(values.userName);
    m_password->setText(values.password);
    SelectProtocol(m_tuners, values.tuners);
    (values.stodEnabled ? m_stodOn : m_stodOff)->setChecked(true);
    SetStodEnabled(values.stodEnabled);
    m_stodAddress->SetOctets(values.stodAddress);
    m_stodPort->setText(values.stodPort);
    SelectProtocol(m_stodProtocol, values.stodProtocol);
    // Runs after all fields are set, so the list and label match the loaded box address.
    SyncConnectedBox();
}

// Raw field texts, unvalidated; a combo with no current row is read as -1.
CSettingsInput::Values CKelvoViewSetting::Values() const
{
    CSettingsInput::Values values;
    values.boxAddress = m_address->Octets();
    values.streamingProtocol = SelectedProtocol(m_protocol);
    values.pinCode = m_pin->text();
    values.userName = m_user->text();
    values.password = m_password->text();
    values.tuners = SelectedProtocol(m_tuners);
    values.stodEnabled = m_stodOn->isChecked();
    values.stodAddress = m_stodAddress->Octets();
    values.stodPort = m_stodPort->text();
    values.stodProtocol = SelectedProtocol(m_stodProtocol);
    return values;
}

CBoxConnection CKelvoViewSetting::SaveToSettings() const
{
    // The result is built from the form's values together with m_stored, the connection last
    // loaded.
    return CSettingsInput::ToConnection(Values(), m_stored);
}

std::optional<CSettingsInput::Problem> CKelvoViewSetting::CheckInput()
{
    const CSettingsInput::Values values = Values();
    const std::optional<CSettingsInput::Problem> problem = CSettingsInput::Check(values);
    // No problem: returns the empty optional and leaves focus where it is.
    if (!problem)
        return problem;
    switch (problem->field) {
    case CSettingsInput::Field::BoxAddress:
    case CSettingsInput::Field::StodAddress: {
        CKelvoIPAddressCtrl* control =
            problem->field == CSettingsInput::Field::BoxAddress ? m_address : m_stodAddress;
        const CSettingsInput::Octets octets = control->Octets();
        const auto blank =
            std::find_if(octets.begin(), octets.end(), [](const QString& o) { return o.isEmpty(); });
        // Focuses the first empty octet. For "192", "168", "", "5" that is field 2; with all four
        // filled it is field 0.
        control->FocusField(blank == octets.end() ? 0 : static_cast<int>(blank - octets.begin()));
        break;
    }
    case CSettingsInput::Field::StodPort:
        m_stodPort->setFocus(Qt::OtherFocusReason);
        m_stodPort->selectAll();
        break;
    }
    return problem;
}

void CKelvoViewSetting::SetStodEnabled(bool on)
{
    // Disabled, the target's fields keep what they hold; it is saved as it stands.
    m_stodAddress->setEnabled(on);
    m_stodPort->setEnabled(on);
    m_stodProtocol->setEnabled(on);
}

void CKelvoViewSetting::SetActive(bool active)
{
    // Each activation or deactivation reloads the stored connection, so unsaved edits are dropped.
    m_active = active;
    LoadControls(m_stored);
    if (!active) {
        m_finder.reset();
        return;
    }
    // Every activation starts the box list's search afresh. A search already running is kept
    // rather than made again.
    m_boxes.BeginSearch();
    if (m_finder)
        return;
    m_finder = std::make_unique<CFindUPnpDevice>(m_scope);
    connect(m_finder.get(), &CFindUPnpDevice::DeviceFound, this, &CKelvoViewSetting::OnDeviceFound);
    connect(m_finder.get(), &CFindUPnpDevice::DeviceRemoved, this, &CKelvoViewSetting::OnDeviceRemoved);
    connect(m_finder.get(), &CFindUPnpDevice::SearchComplete, this, &CKelvoViewSetting::OnSearchComplete);
    // Without a search the list shows "Scanning..." alone and the address is typed by hand.
    m_finder->Start();
}

bool CKelvoViewSetting::IsSearching() const
{
    // False when there is no search object or it has stopped.
    return m_finder && m_finder->IsRunning();
}

void CKelvoViewSetting::OnDeviceFound(const UpnpDevice& device)
{
    // Only a device that the list took in (a row of 0 or more) redraws the list and syncs it
    // again.
    if (m_boxes.OnDeviceFound(device) >= 0) {
        ShowBoxes();
        SyncConnectedBox();
    }
}

void CKelvoViewSetting::OnDeviceRemoved(const QString& udn)
{
    // The list is not redrawn here; the next redraw shows the removal.
    m_boxes.OnDeviceRemoved(udn);
}

void CKelvoViewSetting::OnSearchComplete()
{
    // Redraws only when the completed search added rows, but syncs with the address every time.
    if (m_boxes.OnSearchComplete() > 0)
        ShowBoxes();
    SyncConnectedBox();
}

void CKelvoViewSetting::ShowBoxes()
{
    m_list->ShowRows(m_boxes);
}

void CKelvoViewSetting::SyncConnectedBox()
{
    // Address() is empty unless all four octets are filled, so a half-typed address matches no row
    // and hides the label.
    m_boxes.SyncConnectedBox(m_address->Address());
    m_list->SetCurSel(m_boxes.SelectedRow());
    if (m_boxes.SelectedRow() >= 0)
        m_list->EnsureVisible(m_boxes.SelectedRow());
    m_connected->setVisible(m_boxes.Connected());
}

void CKelvoViewSetting::OnRowSelected(int index)
{
    // Box gives null for an index with no box, such as -1 when the selection clears; only the sync
    // then runs. Setting the address also emits fieldChanged, which syncs again.
    if (const UpnpDevice* box = m_boxes.Box(index))
        m_address->SetAddress(box->ipAddress);
    SyncConnectedBox();
}

void CKelvoViewSetting::SetQuickStart(bool on)
{
    (on ? m_quickStartOn : m_quickStartOff)->setChecked(true);
}

bool CKelvoViewSetting::QuickStart() const
{
    return m_quickStartOn->isChecked();
}

void CKelvoViewSetting::SetKeepScreenOn(bool on)
{
    (on ? m_keepScreenOn : m_keepScreenOff)->setChecked(true);
}

// Tags are shown as language names, joined by ", ". An empty subtitle tag shows the "off" text.
void CKelvoViewSetting::SetLanguages(const QStringList& audio, const QString& subtitle)
{
    QStringList names;
    for (const QString& tag : audio)
        names << CTrackLanguages::LanguageName(tag);
    m_audioLanguages->setText(names.join(QLatin1String(", ")));
    m_subtitleLanguage->setText(subtitle.isEmpty() ? CStringTable::Get(CStringTable::IDS_TRACK_OFF)
                                                   : CTrackLanguages::LanguageName(subtitle));
}

QStringList CKelvoViewSetting::AudioLanguages() const
{
    return CTrackLanguages::ParseList(m_audioLanguages->text());
}

QString CKelvoViewSetting::SubtitleLanguage() const
{
    // Only the first parsed tag is used; an empty parse gives an empty string.
    const QStringList tags = CTrackLanguages::ParseList(m_subtitleLanguage->text());
    return tags.isEmpty() ? QString() : tags.first();
}

bool CKelvoViewSetting::KeepScreenOn() const
{
    return m_keepScreenOn->isChecked();
}

void CKelvoViewSetting::SetLanguage(const QString& code)
{
    // An unknown code makes findData return -1, and std::max turns that into row 0, the system
    // row.
    m_language->setCurrentIndex(std::max(0, m_language->findData(code)));
}

QString CKelvoViewSetting::Language() const
{
    return m_language->currentData().toString();
}

void CKelvoViewSetting::SetBoxMac(const QString& mac)
{
    m_boxMac->setText(mac);
}

std::optional<QString> CKelvoViewSetting::BoxMac() const
{
    // Exactly six hex pairs; the backreference \1 forces every separator to match the first. So
    // "00-1a-2b-3c-4d-5e" passes, while a mix of ':' and '-' fails.
    static const QRegularExpression kWhole(
        QStringLiteral("^[0-9A-Fa-f]{2}([:-])[0-9A-Fa-f]{2}(\\1[0-9A-Fa-f]{2}){4}$"));
    const QString text = m_boxMac->text().trimmed();
    // An empty field is valid and returns an empty string; only a malformed text returns nullopt.
    if (!text.isEmpty() && !kWhole.match(text).hasMatch())
        return std::nullopt;
    // Normalised: "00-1a-2b-3c-4d-5e" becomes "00:1A:2B:3C:4D:5E".
    return text.toUpper().replace(QLatin1Char('-'), QLatin1Char(':'));
}

QRect CKelvoViewSetting::ContentRect() const
{
    // Horizontally the same centring Layout uses; vertically the current offset, which can be
    // negative while the form is scrolled.
    const QRect client = contentsRect();
    return QRect(client.left() + (client.width() - m_content.width()) / 2, client.top() + m_offsetY,
                 m_content.width(), m_content.height());
}

QList<QLine> CKelvoViewSetting::SeparatorLines() const
{
    const QRect block = ContentRect();
    QList<QLine> lines;
    for (const int top : m_separatorTops) {
        const int y = block.top() + top;
        // Each line runs kSeparatorOverhang past both sides of the block. right() + 1 is the
        // block's exclusive right edge.
        lines.append(QLine(block.left() - kSeparatorOverhang, y, block.right() + 1 + kSeparatorOverhang, y));
    }
    return lines;
}

void CKelvoViewSetting::Layout()
{
    const QRect client = contentsRect();
    // The same horizontal centring as ContentRect, so controls and separators line up.
    const int offsetX = client.left() + (client.width() - m_content.width()) / 2;
    // Centred in the height less the caption bar's; a window too low for the form scrolls it.
    if (m_scroller)
        m_scroller->SetContentHeight(m_content.height());
    // Example without scrolling: a client height of 700, a content height of 500 and a caption
    // height of 40 give (700 − 500 − 40 − 0) / 2 = 80. The result is never negative.
    m_offsetY = m_scroller && m_scroller->Scrolls()
                    ? -m_scroller->Scroll()
                    : std::max(0, (client.height() - m_content.height() - kCaptionHeight - client.top()) / 2);
    for (const DlgItemCoord& item : m_items)
        item.window->move(item.position + QPoint(offsetX, client.top() + m_offsetY));
    LayoutCaption();
}

void CKelvoViewSetting::wheelEvent(QWheelEvent* event)
{
    // The scroller gets the wheel first; only a wheel it does not take goes to QWidget.
    if (!m_scroller->Wheel(event))
        QWidget::wheelEvent(event);
}

void CKelvoViewSetting::LayoutCaption()
{
    // m_caption is only ever set to the CCaptionContent made in BuildControls; the null check
    // covers the time before that.
    if (auto* caption = static_cast<CCaptionContent*>(m_caption.data()))
        caption->Place(m_title, m_save, m_content.width());
}

void CKelvoViewSetting::ShowCaption(bool show)
{
    // Only once the frame has put it into its bar: inside the view it would cover the form.
    if (m_caption && m_caption->parent() != this)
        m_caption->setVisible(show);
}

void CKelvoViewSetting::resizeEvent(QResizeEvent*)
{
    // Any resize re-centres the block or resets the scroll range, then repaints.
    Layout();
    update();
}

void CKelvoViewSetting::showEvent(QShowEvent*)
{
    // The caption part follows the view's visibility once the frame has moved it.
    ShowCaption(true);
}

void CKelvoViewSetting::hideEvent(QHideEvent*)
{
    ShowCaption(false);
}

void CKelvoViewSetting::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Paints the whole view, as WA_OpaquePaintEvent requires; the borders come last so they lie
    // over the separators.
    p.fillRect(rect(), KelvoRes().colorBlack);
    p.setPen(KelvoRes().colorListLine);
    for (const QLine& line : SeparatorLines())
        p.drawLine(line.x1(), line.y1(), line.x2() - 1, line.y2());
    m_frame.PaintBorders(p);
}
