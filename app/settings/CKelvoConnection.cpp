/*
 * Holds the box connection settings in m_value and keeps the wrapper, the data model and the
 * shared state in step with them. Load reads the store and lets command-line address and port
 * override the stored values; Apply replaces the value from elsewhere, and Save writes it back.
 * Both Load and Apply forward through PushDown, which updates the wrapper, the model and
 * boxConfigured and then emits applied.
 */
#include "app/settings/CKelvoConnection.h"

#include "app/settings/CKelvoAppState.h"
#include "app/settings/CKelvoSettingsStore.h"
#include "model/CQuarnDataModel.h"
#include "protocol/CQuarnWrapper.h"

namespace {

// The stored start profile: 0 standard, 1 the quick start.
constexpr int kStandardStart = 0;
constexpr int kQuickStart = 1;

} // namespace

CKelvoConnection::CKelvoConnection(CKelvoSettingsStore& store, CKelvoAppState& state, CQuarnWrapper& wrapper,
                                   CQuarnDataModel& db, QObject* parent)
    : QObject(parent), m_store(store), m_state(state), m_wrapper(wrapper), m_db(db)
{}

void CKelvoConnection::Load(const std::optional<QString>& address, const std::optional<int>& port)
{
    CBoxConnection value;
    m_store.Load(m_state, value);
    // Overrides change only the value in memory; they reach the store when Save runs.
    if (address)
        value.address = *address;
    if (port)
        value.port = *port;
    m_value = value;
    PushDown();
    // Emitted on every load, whereas Apply emits only when the setting changes.
    emit quickStartChanged(QuickStart());
}

bool CKelvoConnection::Save()
{
    const bool saved = m_store.Save(m_state, m_value);
    m_state.boxConfigured = IsConfigured();
    return saved;
}

void CKelvoConnection::Apply(const CBoxConnection& value, bool quickStart)
{
    m_value = value;
    PushDown();
    // Compared before startProfile is written, because QuickStart reads that field.
    const bool changed = quickStart != QuickStart();
    m_state.startProfile = quickStart ? kQuickStart : kStandardStart;
    if (changed)
        emit quickStartChanged(quickStart);
}

bool CKelvoConnection::QuickStart() const
{
    // Any stored value other than 0 counts as a quick start.
    return m_state.startProfile != kStandardStart;
}

bool CKelvoConnection::IsConfigured() const
{
    return CKelvoSettingsStore::IsBoxConfigured(m_value.address);
}

void CKelvoConnection::PushDown()
{
    m_wrapper.SetBoxAddress(m_value.address);
    m_wrapper.port = m_value.port;
    m_db.Settings() = m_value.settings;
    m_state.boxConfigured = IsConfigured();
    emit applied(m_value);
}
