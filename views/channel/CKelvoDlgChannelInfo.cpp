/*
 * Builds the information dialog for one service: a caption, the name, date and time span and
 * description of the event on air, and a technical summary. Every field has a fixed rectangle in
 * dialog units, which CDialogUnits turns into pixels before it is placed in the frame's client
 * area. The constructor looks the service up once. Collect gathers identifiers from the database,
 * and codec data from the player only while it plays; TechText formats that TechData, with
 * AspectText reducing the frame size. The accessors read back what the fields show.
 */
#include "views/channel/CKelvoDlgChannelInfo.h"

#include "model/CQuarnDataModel.h"
#include "player/CMediaPlayer.h"
#include "res/CStringTable.h"
#include "ui/CDialogUnits.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxStatic.h"
#include "ui/CPngButton.h"
#include "views/common/CKelvoEPGCaption.h"

#include <QPlainTextEdit>
#include <cmath>
#include <numeric>

namespace {
// Template 433 in dialog units.
constexpr QSize kDialogDlu(410, 188);
// Each rectangle is x, y, width, height in dialog units. The client size and the separator go
// through the same conversion, so the whole layout scales together.
const QRect kCaptionDlu(9, 28, 390, 12);
const QRect kEventNameDlu(12, 47, 384, 12);
const QRect kEventTimeDlu(12, 59, 384, 12);
const QRect kEventTextDlu(12, 76, 384, 48);
const QRect kSeparatorDlu(6, 129, 396, 1);
const QRect kTechDlu(12, 135, 384, 42);

CNxStatic* Label(QWidget* parent, const QFont& font)
{
    auto* s = new CNxStatic(QString(), parent);
    s->SetTransparent(true);
    s->SetTextColour(KelvoRes().colorWhite);
    s->setFont(font);
    return s;
}

QPlainTextEdit* ReadOnlyText(QWidget* parent, const QFont& font)
{
    auto* e = new QPlainTextEdit(parent);
    e->setReadOnly(true);
    e->setFrameShape(QFrame::NoFrame);
    // Plain multi-line fields without scroll bars of their own, as the template's edits are: the
    // wheel and the keys still scroll a long description.
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->document()->setDocumentMargin(1);
    e->setFont(font);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, KelvoRes().colorListBack);
    pal.setColor(QPalette::Text, KelvoRes().colorWhite);
    e->setPalette(pal);
    return e;
}

// Identifiers are at least four hex digits; an unknown (negative) one is 0.
unsigned Hex(int value)
{
    return value < 0 ? 0u : static_cast<unsigned>(value);
}

// The field is a whole number; a broken rate from the stream shows as 0, not as a wrapped value.
int FramesPerSecond(double rate)
{
    // For example, 29.97 rounds to 30, while 0, a negative rate or a rate of 1000 or more shows 0.
    return rate > 0 && rate < 1000 ? static_cast<int>(std::lround(rate)) : 0;
}
} // namespace

CKelvoDlgChannelInfo::CKelvoDlgChannelInfo(const CQuarnDataModel& db, int serviceKey, CMediaPlayer& player,
                                           QWidget* parent)
    : CKelvoDlgFrame(CStringTable::Get(CStringTable::IDS_INFORMATION), parent)
{
    setObjectName(QStringLiteral("ChannelInfo"));
    SetDragByCaption(true);
    const CDialogUnits units;
    SetClientSize(units.ToPixels(kDialogDlu));
    SetSeparator(units.ToPixels(kSeparatorDlu));
    const CKelvoRes& res = KelvoRes();

    m_caption = new CKelvoEPGCaption(this);
    m_caption->setFont(res.fontBold19);
    PlaceInClient(m_caption, units.ToPixels(kCaptionDlu));
    m_eventName = Label(this, res.fontBold15);
    PlaceInClient(m_eventName, units.ToPixels(kEventNameDlu));
    m_eventTime = Label(this, res.fontBold15);
    PlaceInClient(m_eventTime, units.ToPixels(kEventTimeDlu));
    m_eventText = ReadOnlyText(this, res.fontNormal14);
    PlaceInClient(m_eventText, units.ToPixels(kEventTextDlu));
    m_tech = ReadOnlyText(this, res.fontNormal12);
    PlaceInClient(m_tech, units.ToPixels(kTechDlu));

    const CServiceElement* service = db.FindService(serviceKey);
    m_caption->SetService(service);
    // Only an event with a non-negative id is shown. Otherwise the name, time and description
    // fields stay empty, while the caption still gets whatever FindService returned.
    if (service && service->presentEvent.id >= 0) {
        const CEventElement& e = service->presentEvent;
        m_eventName->SetText(e.name);
        // Reads as long date of the start, " / ", start time, " ~ ", end time. The end date is
        // never shown.
        m_eventTime->SetText(CKelvoRes::FormatTime(res.dateFormatLong, e.start) + QStringLiteral(" / ") +
                             CKelvoRes::FormatTime(res.timeFormat, e.start) + QStringLiteral(" ~ ") +
                             CKelvoRes::FormatTime(res.timeFormat, e.end));
        m_eventText->setPlainText(e.text);
    }
    // The player is passed by reference here, so Collect always gets a non-null pointer from this
    // caller.
    m_tech->setPlainText(TechText(Collect(db, serviceKey, &player)));
    // The close button takes focus, so the read-only text fields do not start focused.
    CloseButton()->setFocus();
}

CKelvoDlgChannelInfo::TechData CKelvoDlgChannelInfo::Collect(const CQuarnDataModel& db, int serviceKey,
                                                             CMediaPlayer* player)
{
    // Any part that cannot be found keeps TechData's default value: an unknown service,
    // transponder or satellite group.
    TechData d;
    if (const CServiceElement* service = db.FindService(serviceKey)) {
        d.sid = service->sid;
        if (const CTransponderElement* tp = db.FindTransponder(service->tpIdx)) {
            d.tsid = tp->tsid;
            d.onid = tp->orgnetid;
            d.tpIdx = tp->idx;
        }
        if (const CSatelliteElement* sat = db.FindGroup(service->satIdx)) {
            d.satelliteName = sat->name;
        }
    }
    // The engine keeps the track information of a stopped media; only what plays now counts.
    if (player && player->IsPlaying()) {
        // GetAudioTrack needs these outputs, but the summary does not use them.
        int rate = 0;
        int channels = 0;
        // After a failed query the output arguments are reset, so no partly written values reach
        // the text.
        if (!player->GetVideoTrack(d.videoCodec, d.width, d.height, &d.frameRate)) {
            d.videoCodec.clear();
            d.width = d.height = 0;
            d.frameRate = 0;
        }
        if (!player->GetAudioTrack(d.audioCodec, rate, channels))
            d.audioCodec.clear();
    }
    return d;
}

QString CKelvoDlgChannelInfo::AspectText(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Reduces by the greatest common divisor. For example, 1920×1080 has gcd 120 and gives "16:9";
    // 720×576 has gcd 144 and gives "5:4". A zero or negative side gives an empty string.
    const int g = std::gcd(width, height);
    return QStringLiteral("%1:%2").arg(width / g).arg(height / g);
}

QString CKelvoDlgChannelInfo::TechText(const TechData& d)
{
    const QByteArray aspect = AspectText(d.width, d.height).toUtf8();
    const QByteArray video = d.videoCodec.toUtf8();
    const QByteArray audio = d.audioCodec.toUtf8();
    // The satellite name goes to QString::asprintf's %s, which reads UTF-8 bytes, so it is kept as
    // a QByteArray whose data outlives the call.
    const QByteArray sat = d.satelliteName.toUtf8();
    // All values in one pass: a codec's name must not be read as a placeholder.
    const QString picture = CStringTable::Get(CStringTable::IDS_TECH_PICTURE)
                                .arg(QString::number(d.width), QString::number(d.height),
                                     QString::number(FramesPerSecond(d.frameRate)), QString::fromUtf8(aspect),
                                     QString::fromUtf8(video), QString::fromUtf8(audio));
    // Each identifier prints with at least four upper-case hex digits, so sid 28 becomes 0x001C.
    // The transponder index appears in brackets and the satellite name on its own line.
    return picture + QString::asprintf("\nSID : 0x%04X / TSID : 0x%04X / ONID : 0x%04X [0x%04X]\n%s",
                                       Hex(d.sid), Hex(d.tsid), Hex(d.onid), Hex(d.tpIdx), sat.constData());
}

// These getters return exactly the text the fields display now.
QString CKelvoDlgChannelInfo::EventName() const
{
    return m_eventName->Text();
}

QString CKelvoDlgChannelInfo::EventTime() const
{
    return m_eventTime->Text();
}

QString CKelvoDlgChannelInfo::EventText() const
{
    return m_eventText->toPlainText();
}

QString CKelvoDlgChannelInfo::TechnicalText() const
{
    return m_tech->toPlainText();
}
