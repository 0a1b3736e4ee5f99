/*
 * A modal dialog for picking one TV service from a list. The constructor sizes the client area in
 * dialog units, puts the list under the caption, fills it with TV services and connects
 * double-click. Pick builds the dialog, preselects a service and runs it modally. It returns the
 * chosen service key when the dialog is accepted, and -1 otherwise.
 */
#include "views/common/CKelvoDlgChannelListSimple.h"

#include "model/CQuarnDataModel.h"
#include "res/CStringTable.h"
#include "ui/CDialogUnits.h"
#include "views/common/CKelvoChannelListBoxSimple.h"

namespace {
// Template 429: the dialog, and the list placeholder that the list replaces.
constexpr QSize kDialogDlu(222, 222);
} // namespace

CKelvoDlgChannelListSimple::CKelvoDlgChannelListSimple(const CQuarnDataModel& db, QWidget* parent)
    : CKelvoDlgFrame(CStringTable::Get(CStringTable::IDS_SERVICE_LIST), parent)
{
    setObjectName(QStringLiteral("ServiceListSimple"));
    m_list = new CKelvoChannelListBoxSimple(db, this, kListId);
    m_list->setObjectName(QStringLiteral("list"));
    const CDialogUnits units;
    // The client size has to be set before ClientSize is read, because the list fills whatever
    // lies below the caption strip.
    SetClientSize(units.ToPixels(kDialogDlu));
    const QSize client = ClientSize();
    PlaceInClient(m_list, QRect(0, kCaptionHeight, client.width(), client.height() - kCaptionHeight));
    m_list->FillTvServices();
    connect(m_list, &CNxListBox::itemDoubleClicked, this, &CKelvoDlgChannelListSimple::OnDoubleClick);
    m_list->setFocus();
}

void CKelvoDlgChannelListSimple::SetChosenService(int serviceKey)
{
    // m_chosen holds the preselected key until a double-click on a valid row replaces it.
    m_chosen = serviceKey;
    m_list->SelectService(serviceKey);
}

void CKelvoDlgChannelListSimple::OnDoubleClick(int row)
{
    // A row outside [0, GetCount()) is ignored, so the dialog stays open and m_chosen is
    // unchanged.
    if (row < 0 || row >= m_list->GetCount()) {
        return;
    }
    m_chosen = m_list->KeyAt(row);
    accept();
}

int CKelvoDlgChannelListSimple::Pick(const CQuarnDataModel& db, int preselectedServiceKey, QWidget* parent)
{
    CKelvoDlgChannelListSimple dlg(db, parent);
    dlg.SetChosenService(preselectedServiceKey);
    // A dialog closed any way other than accept gives -1, whatever was preselected.
    return dlg.exec() == QDialog::Accepted ? dlg.ChosenService() : -1;
}
