/*
 * Edits one timer. Load copies a schedule into m_work and the controls; Save, Delete and Cancel
 * send the result through the main frame's messages. CreateControls places the controls in dialog
 * units, RecordPositions stores their positions once, and Layout centres that block in the
 * contents rectangle. The confirmations, the service picker and notices are function members set
 * in the constructor, and each may run a modal event loop. Each successful Load raises m_loads, so
 * an answer that arrives after a reload is dropped. RecordFromControls builds the record to send
 * from m_work and the shown times, type and mode.
 */
#include "views/schedule/CKelvoViewScheduleEdit.h"

#include "commands/CMainFrameMessages.h"
#include "model/CQuarnDataModel.h"
#include "model/ServiceKey.h"
#include "model/TimerConflicts.h"
#include "res/CStringTable.h"
#include "ui/CDialogUnits.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoComboBox.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "ui/CNxStatic.h"
#include "ui/KelvoImageTable.h"
#include "views/common/CKelvoDlgChannelListSimple.h"
#include "views/schedule/CScheduleCaption.h"
#include "views/schedule/CScheduleEditParts.h"

#include <QDateEdit>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

namespace {

// This is compared with m_uiMode()'s result in showEvent.
constexpr int kChannelMode = 0;

// The choice tables of the type and mode boxes: text id and value.
constexpr std::pair<int, int> kTypes[] = {{CStringTable::IDS_TYPE_PLAY, 0},
                                          {CStringTable::IDS_TYPE_RECORDING, 1}};
// The offered modes are 1 to 3; Delete sends mode 0.
constexpr std::pair<int, int> kModes[] = {
    {CStringTable::IDS_MODE_ONCE, 1}, {CStringTable::IDS_MODE_DAILY, 2}, {CStringTable::IDS_MODE_WEEKLY, 3}};

QRect Dlu(int x, int y, int w, int h)
{
    return CDialogUnits().ToPixels(QRect(x, y, w, h));
}

CNxStatic* Label(QWidget* parent, const QString& text, const QFont& font, const QColor& colour,
                 const QRect& dlu)
{
    auto* l = new CNxStatic(text, parent);
    l->SetTransparent(true);
    l->SetAlignment(CNxStatic::Align::Left);
    l->SetCentreVertically(true);
    l->setFont(font);
    l->SetTextColour(colour);
    l->setGeometry(Dlu(dlu.x(), dlu.y(), dlu.width(), dlu.height()));
    return l;
}

// Returns -1 when nothing is chosen. Save checks the indexes before such a value can be sent.
int SelectedValue(const CKelvoComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

// The channel number is zero-padded to four digits, so 7 and "News" give "0007 News".
QString ServiceText(int lcn, const QString& name)
{
    return QString::asprintf("%04d ", lcn) + name;
}

} // namespace

CKelvoViewScheduleEdit::CKelvoViewScheduleEdit(const CQuarnDataModel& db, CMainFrameMessages& messages,
                                               std::function<qint64()>, QWidget* parent)
    : QWidget(parent), m_db(db), m_messages(messages), m_frame(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.SetSkinBorders(true);
    m_frame.Apply();
    // Any answer other than No counts as consent here. The conflict question below needs an
    // explicit Yes.
    m_confirmDelete = [this] {
        return QMessageBox::question(this, CStringTable::Get(CStringTable::IDS_CONFIRM_DELETE),
                                     CStringTable::Get(CStringTable::IDS_CONFIRM_DELETE_TEXT),
                                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
    };
    m_confirmConflict = [this](const QString& question) {
        return QMessageBox::question(this, CStringTable::Get(CStringTable::IDS_TIMER_CONFLICT), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    m_picker = [this](int preselectedKey) {
        return CKelvoDlgChannelListSimple::Pick(m_db, preselectedKey, this);
    };
    m_notice = [this](const QString& caption, const QString& text) {
        QMessageBox::warning(this, caption, text);
    };
    // RecordPositions must follow CreateControls so that it records every control. The caption is
    // left out of the block because the frame takes it.
    CreateControls();
    RecordPositions();
    m_caption = new CScheduleCaption(CStringTable::Get(CStringTable::IDS_TIMER_EDIT), true, this);
    m_caption->hide();
    // The back button and the Cancel button do the same thing.
    connect(m_caption->BackButton(), &CNxButton::clicked, this, &CKelvoViewScheduleEdit::Cancel);
    Layout();
    setObjectName(QStringLiteral("scheduleEditView"));
}

void CKelvoViewScheduleEdit::CreateControls()
{
    const auto& res = KelvoRes();
    setStyleSheet(QStringLiteral("QDateEdit, QTimeEdit, QSpinBox, QPushButton { background: %1; color: %2;"
                                 " border: 1px solid %3; padding: 0 4px; }"
                                 "QPushButton { text-align: left; } QPushButton:hover { border-color: %4; }")
                      .arg(res.colorListBack.name(), res.colorText.name(), res.colorListLine.name(),
                           res.colorFormAccent.name()));

    m_serviceCaption = new CScheduleServiceCaption(this);
    m_serviceCaption->setObjectName(QStringLiteral("1040"));
    m_serviceCaption->setGeometry(Dlu(0, 0, 294, 12));
    m_eventName = Label(this, QString(), res.fontBold15, res.colorText, QRect(1, 19, 293, 12));
    m_eventTimes = Label(this, QString(), res.fontBold15, res.colorText, QRect(1, 31, 293, 12));

    const std::pair<int, int> labels[] = {
        {CStringTable::IDS_SERVICE, 72},     {CStringTable::IDS_TYPE, 94},
        {CStringTable::IDS_MODE, 116},       {CStringTable::IDS_START_DATE, 138},
        {CStringTable::IDS_START_TIME, 160}, {CStringTable::IDS_DURATION, 182}};
    for (const auto& [id, y] : labels)
        Label(this, CStringTable::Get(id), res.fontBold14, res.colorText, QRect(1, y, 162, 18));
    Label(this, CStringTable::Get(CStringTable::IDS_END_TIME), res.fontBold14, res.colorFormDim,
          QRect(0, 204, 162, 18));

    m_service = new QPushButton(this);
    m_service->setFont(res.fontNormal12);
    m_service->setGeometry(Dlu(168, 72, 126, 18));
    connect(m_service, &QPushButton::clicked, this, &CKelvoViewScheduleEdit::ChooseService);

    // Each box is at least 21 pixels tall, whatever the dialog units convert to.
    const auto combo = [&](int id, int y, const auto& table) {
        auto* box = new CKelvoComboBox(this, id);
        box->setFont(res.fontNormal12);
        for (const auto& [text, value] : table)
            box->addItem(CStringTable::Get(text), value);
        const QRect r = Dlu(168, y, 126, 14);
        box->setGeometry(r.x(), r.y(), r.width(), qMax(r.height(), 21));
        return box;
    };
    m_type = combo(IDC_TYPE, 96, kTypes);
    m_mode = combo(IDC_MODE, 118, kModes);

    m_startDate = new QDateEdit(this);
    m_startDate->setCalendarPopup(true);
    m_startDate->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    m_startTime = new QTimeEdit(this);
    // An empty locale time format falls back to 24-hour HH:mm.
    m_startTime->setDisplayFormat(res.localeTimeFormat.isEmpty() ? QStringLiteral("HH:mm")
                                                                 : res.localeTimeFormat);
    m_duration = new CScheduleDurationEdit(this);
    const std::pair<QWidget*, int> pickers[] = {{m_startDate, 140}, {m_startTime, 162}, {m_duration, 184}};
    for (const auto& [w, y] : pickers) {
        w->setFont(res.fontNormal12);
        w->setGeometry(Dlu(168, y, 126, 15));
    }
    m_startDate->setAlignment(Qt::AlignRight);
    m_startTime->setAlignment(Qt::AlignRight);
    // The end label is recomputed on changes of start time and duration.
    connect(m_startTime, &QTimeEdit::timeChanged, this, &CKelvoViewScheduleEdit::UpdateEndLabel);
    connect(m_duration, &CScheduleDurationEdit::changed, this, &CKelvoViewScheduleEdit::UpdateEndLabel);

    m_endTime = Label(this, QString(), res.fontNormal12, res.colorFormDim, QRect(168, 204, 126, 18));

    const auto action = [&](int id, int text, int x) {
        auto* b = new CKelvoButton(this, id);
        b->SetImage(Kelvo::IDB_FORM_BUTTON, 3);
        b->SetTransparent(true);
        b->SetText(CStringTable::Get(text));
        b->setFont(res.fontNormal14);
        b->SetTextColours(res.colorFormText, res.colorFormAccent, res.colorWhite,
                          res.colorImageButtonDisabled, res.colorFormAccent);
        b->setGeometry(Dlu(x, 246, 50, 18));
        return b;
    };
    m_delete = action(IDC_DELETE, CStringTable::IDS_DELETE, 0);
    m_save = action(IDC_SAVE, CStringTable::IDS_SAVE, 168);
    m_cancel = action(IDC_CANCEL, CStringTable::IDS_CANCEL, 240);
    connect(m_delete, &CKelvoButton::clicked, this, &CKelvoViewScheduleEdit::Delete);
    connect(m_save, &CKelvoButton::clicked, this, &CKelvoViewScheduleEdit::Save);
    connect(m_cancel, &CKelvoButton::clicked, this, &CKelvoViewScheduleEdit::Cancel);
    // Delete stays off until Load brings a record with a nonzero id. ShowService(-1) shows the
    // "select service" text.
    m_delete->setEnabled(false);
    ShowService(-1);
}

// Stores each direct child's original position and the size of their joined rectangle. Layout
// always offsets from these stored positions, so repeated resizes do not add up.
void CKelvoViewScheduleEdit::RecordPositions()
{
    QRect block;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == m_caption.data())
            continue;
        m_placed.push_back({w, w->pos()});
        block = block.united(w->geometry());
    }
    m_block = block.size();
}

void CKelvoViewScheduleEdit::Layout()
{
    const QRect client = contentsRect();
    // With a client 600 pixels wide and a block 400 wide, the block moves 100 pixels right. When
    // the client is smaller than the block, the offset stays at 0 and the block sits at the
    // top-left.
    const QPoint offset(client.left() + qMax(0, (client.width() - m_block.width()) / 2),
                        client.top() + qMax(0, (client.height() - m_block.height()) / 2));
    for (const Placed& p : m_placed)
        p.w->move(p.pos + offset);
    update();
}

// When the times cannot be shown in the controls (the duration limit is kMaxHours hours and 59
// minutes), Load returns false. m_work, the controls and m_loads are then left as they were. The
// reason goes to why if given, otherwise to a deferred notice.
bool CKelvoViewScheduleEdit::Load(const CScheduleElement& schedule, QString* why)
{
    const auto times = ScheduleEdit::ForControls(schedule.start, schedule.end,
                                                 qint64(CScheduleDurationEdit::kMaxHours) * 60 + 59);
    if (!times) {
        const QString text = schedule.end < schedule.start
                                 ? CStringTable::Get(CStringTable::IDS_ENDS_BEFORE_START)
                                 : CStringTable::Get(CStringTable::IDS_TIMES_NOT_EDITABLE);
        if (why) {
            *why = text;
        } else if (m_notice) {
            // Not from inside the caller: a message box's own event loop must not run in the
            // middle of a refill or of the frame's handling of the selection.
            QTimer::singleShot(0, this, [this, text] {
                if (m_notice)
                    m_notice(CStringTable::Get(CStringTable::IDS_TIMER_EDIT), text);
            });
        }
        return false;
    }
    // The raised count marks any question still open about the previous timer as stale.
    ++m_loads;
    m_work = ScheduleRows::Detached(schedule);
    m_loadedTimes = *times;

    // A service is shown only when both the service type and the index are non-negative; otherwise
    // the form asks for one.
    const bool keyed = m_work.svcType >= 0 && m_work.svcIdx >= 0;
    ShowService(keyed ? MakeServiceKey(m_work.svcType, m_work.svcIdx) : -1);
    m_eventName->SetText(m_work.eventName);
    const auto& res = KelvoRes();
    m_eventTimes->SetText(CKelvoRes::FormatTime(res.dateFormatLong, m_work.start) + QStringLiteral(" / ") +
                          CKelvoRes::FormatTime(res.timeFormat, m_work.start) + QStringLiteral(" ~ ") +
                          CKelvoRes::FormatTime(res.timeFormat, m_work.end));
    {
        // While the controls are being set, no timeChanged signal reaches UpdateEndLabel with
        // partly loaded values; the end label is set from m_work.end just below.
        const QSignalBlocker b1(m_startDate);
        const QSignalBlocker b2(m_startTime);
        m_startDate->setDate(times->date);
        m_startTime->setTime(times->time);
        m_duration->SetMinutes(times->durationMinutes);
    }
    m_endTime->SetText(CKelvoRes::FormatTime(res.timeFormat, m_work.end));
    // A type or mode that is not in the table gives index -1, which leaves the box empty. Save
    // then refuses and names the missing choice.
    m_type->setCurrentIndex(m_type->findData(m_work.type));
    m_mode->setCurrentIndex(m_mode->findData(m_work.mode));
    m_delete->setEnabled(m_work.id != 0);
    update();
    return true;
}

void CKelvoViewScheduleEdit::ShowService(int key)
{
    // A key the database does not know is treated like -1, so m_serviceKey never keeps an unknown
    // key.
    const CServiceElement* s = key >= 0 ? m_db.FindService(key) : nullptr;
    m_serviceKey = s ? key : -1;
    if (s) {
        m_serviceCaption->ShowService(s->lcn, s->name, s->scrambled);
        m_service->setText(ServiceText(s->lcn, s->name));
    } else {
        m_serviceCaption->ShowNone();
        m_service->setText(CStringTable::Get(CStringTable::IDS_SELECT_SERVICE));
    }
}

ScheduleEdit::Times CKelvoViewScheduleEdit::ShownTimes() const
{
    return {m_startDate->date(), m_startTime->time(), m_duration->Minutes()};
}

CScheduleElement CKelvoViewScheduleEdit::RecordFromControls() const
{
    CScheduleElement copy = m_work;
    // The conversion gets both the shown and the loaded times, together with the record's original
    // start and end.
    const auto [start, end] =
        ScheduleEdit::FromControls(ShownTimes(), m_loadedTimes, m_work.start, m_work.end);
    copy.start = start;
    copy.end = end;
    copy.type = SelectedValue(m_type);
    copy.mode = SelectedValue(m_mode);
    return copy;
}

void CKelvoViewScheduleEdit::UpdateEndLabel()
{
    // The label shows the end that Save would send for the current controls.
    m_endTime->SetText(CKelvoRes::FormatTime(KelvoRes().timeFormat, RecordFromControls().end));
}

void CKelvoViewScheduleEdit::Save()
{
    // Without a choice the record would carry -1 there, a value no timer has: nothing is sent.
    const int missing = m_type->currentIndex() < 0   ? CStringTable::IDS_CHECK_TIMER_TYPE
                        : m_mode->currentIndex() < 0 ? CStringTable::IDS_CHECK_TIMER_MODE
                                                     : 0;
    if (missing != 0) {
        if (m_notice)
            m_notice(CStringTable::Get(CStringTable::IDS_TIMER_EDIT), CStringTable::Get(missing));
        return;
    }
    // The record is built once, and that same record is both checked for conflicts and sent.
    const CScheduleElement record = RecordFromControls();
    if (const CScheduleElement* other = TimerConflicts::FirstConflict(m_db, record);
        other && m_confirmConflict) {
        const auto& res = KelvoRes();
        const QString question =
            CStringTable::Get(CStringTable::IDS_TIMER_CONFLICT_ASK)
                .arg(ScheduleRows::TimerTitle(m_db, *other, {res.timeFormat, res.dateFormatShort}));
        // The question runs a modal loop, during which Load may run again. The count taken here
        // shows whether it did.
        const quint64 asked = m_loads;
        if (!m_confirmConflict(question) || asked != m_loads)
            return; // No, or the answer was about a timer the form no longer shows
    }
    emit m_messages.setSchedule(record);
}

// Deleting sends a copy of the loaded record with mode 0 through the same setSchedule message that
// Save uses. A record with id 0 sends nothing.
void CKelvoViewScheduleEdit::Delete()
{
    if (m_work.id == 0)
        return;
    const quint64 asked = m_loads;
    if (m_confirmDelete && !m_confirmDelete())
        return;
    // This check comes after the dialog because the dialog's event loop is where a reload can
    // happen.
    if (asked != m_loads)
        return; // the question was about a timer the form no longer shows
    CScheduleElement copy = m_work;
    copy.mode = 0;
    emit m_messages.setSchedule(copy);
}

void CKelvoViewScheduleEdit::Cancel()
{
    emit m_messages.closeScheduleEdit();
}

// The chosen service changes only m_work's service fields. Nothing is sent until Save.
void CKelvoViewScheduleEdit::ChooseService()
{
    if (!m_picker)
        return;
    const quint64 asked = m_loads;
    const int chosen = m_picker(m_serviceKey);
    // The dialog ran its own event loop: take the chosen service from the database as it is now,
    // and only for the timer it was chosen for.
    const CServiceElement* t = chosen >= 0 && asked == m_loads ? m_db.FindService(chosen) : nullptr;
    if (!t)
        return;
    m_work.satIdx = t->satIdx;
    m_work.svcType = t->type;
    m_work.svcIdx = t->idx;
    ShowService(chosen);
}

QWidget* CKelvoViewScheduleEdit::CaptionContent() const
{
    return m_caption.data();
}

void CKelvoViewScheduleEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CKelvoViewScheduleEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opened from the program guide (channel mode): the back button leads there.
    if (m_caption)
        m_caption->BackButton()->setVisible(m_uiMode && m_uiMode() == kChannelMode);
}

void CKelvoViewScheduleEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The contents are filled black because the opaque-paint attribute means Qt does not clear
    // them.
    p.fillRect(contentsRect(), KelvoRes().colorBlack);
    m_frame.PaintBorders(p);
}
