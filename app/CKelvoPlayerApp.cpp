#include "app/CKelvoPlayerApp.h"

#include "app/CBoxController.h"
#include "app/CBoxKeeper.h"
#include "app/CBoxPresence.h"
#include "app/CKelvoDesktop.h"
#include "app/CKelvoMessageBox.h"
#include "app/CMainFrame.h"
#include "app/CPlaybackController.h"
#include "app/CRemoteBridge.h"
#include "app/KelvoFrameCommands.h"
#include "app/settings/CKelvoConnection.h"
#include "model/CBoxConnection.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "player/CMediaPlayer.h"
#include "protocol/CGuideLoader.h"
#include "protocol/CQuarnWrapper.h"
#include "protocol/CQuarnXML.h"
#include "protocol/CWakeOnLan.h"
#include "rcu/CKelvoRCUWindow.h"
#include "res/CKelvoLanguage.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "ui/KelvoAccessible.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <optional>

namespace {

constexpr int kPowerKey = 10;             // the remote's power key, as the box's rcu request takes it
constexpr int kStandbyTimeLimitMs = 1000; // at exit nobody waits long for a box that may be gone

} // namespace

CKelvoPlayerApp::CKelvoPlayerApp(CKelvoAppOptions options)
    : m_options(std::move(options)), m_store(m_options.settingsFile),
      m_wrapper(std::make_unique<CQuarnWrapper>()), m_presence(std::make_unique<CBoxPresence>()),
      m_xml(std::make_unique<CQuarnXML>(*m_wrapper)), m_db(std::make_unique<CQuarnDataModel>(*m_xml)),
      m_box(std::make_unique<CBoxController>(*m_db, *m_wrapper)),
      m_guideStore(std::make_unique<CGuideStore>()),
      m_guideLoader(std::make_unique<CGuideLoader>(*m_wrapper, *m_xml, *m_guideStore)),
      m_connection(std::make_unique<CKelvoConnection>(m_store, m_state, *m_wrapper, *m_db))
{
    // Every exchange tells whether the box is there; the probe is the cheapest request there is
    // (the version query), on the background lane so it never holds the window.
    m_wrapper->exchanged = [presence = m_presence.get()](int result) { presence->NoteExchange(result); };
    m_presence->SetProbe([wrapper = m_wrapper.get()] {
        return wrapper->StartBackgroundQuery(QString(), [](int, const std::optional<QByteArray>&) {});
    });
    m_box->SetPresence(m_presence.get());
}

CKelvoPlayerApp::CKelvoPlayerApp(const QString& settingsFile)
    : CKelvoPlayerApp(CKelvoAppOptions{settingsFile})
{}

CKelvoPlayerApp::~CKelvoPlayerApp()
{
    // The frame refers to everything below it and goes first; the player view lets go of the
    // engine as it goes, and the engine before the objects that listen to it. The desktop's
    // adapters let go of the desktop before any of it.
    m_desktop.reset();
    m_keeper.reset();
    m_frame.reset();
    m_remoteBridge.reset();
    // Nothing that goes after this may still tell the presence about an exchange.
    m_wrapper->exchanged = nullptr;
    m_playback.reset();
    m_player.reset();
}

QString CKelvoPlayerApp::LockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/kelvo-plus.lock");
}

void CKelvoPlayerApp::ApplyLanguage()
{
    // Read on its own, ahead of the rest of the settings: every text, even the refusal of a second
    // instance, and the skin's date formats are taken in this language.
    QString choice;
    if (m_options.language) {
        choice = *m_options.language;
    } else {
        CKelvoAppState stored;
        CBoxConnection unused;
        m_store.Load(stored, unused);
        choice = stored.language;
    }
    const QString code = CKelvoLanguage::Choose(choice, QLocale::system().uiLanguages());
    if (code != CKelvoLanguage::Current())
        CKelvoLanguage::Apply(code);
}

bool CKelvoPlayerApp::InitInstance()
{
    ApplyLanguage();
    m_lock = std::make_unique<QLockFile>(LockPath());
    // A running instance holds the lock for as long as it lives, however long that is; only a
    // lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        CKelvoMessageBox::Show(nullptr, CStringTable::Get(CStringTable::IDS_ERROR),
                               CStringTable::Get(CStringTable::IDS_ALREADY_RUNNING));
        return false;
    }

    // The engine's picture needs a native window, and with it its ancestors get one; their
    // siblings (every bar, view and caption strip) need none, and as native windows of their own
    // they would show stale pixels where Qt paints nothing beneath a transparent child.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    KelvoInstallAccessibility();
    CKelvoRes::Instance().Load();
    m_db->SetMissingNameText(CStringTable::Get(CStringTable::IDS_BROKEN_INFORMATION));

    // The engine needs the application object of Qt (its video window), so it is built here and
    // not with the core above.
    m_player = std::make_unique<CMediaPlayer>();
    QObject::connect(
        m_connection.get(), &CKelvoConnection::quickStartChanged, m_player.get(), [this](bool on) {
            m_player->SetStartProfile(on ? CMediaPlayer::StartLowLatency : CMediaPlayer::StartStandard);
        });
    // The guides kept for the views across channels belong to one box: address and port.
    QObject::connect(m_connection.get(), &CKelvoConnection::applied, m_guideLoader.get(),
                     [this](const CBoxConnection& value) {
                         m_guideLoader->SetBox(value.address + QLatin1Char(':') +
                                               QString::number(value.port));
                     });
    // Another box, or the same one saved again: what was known of its presence starts over.
    QObject::connect(m_connection.get(), &CKelvoConnection::applied, m_presence.get(), &CBoxPresence::Reset);
    m_connection->Load(m_options.boxAddress, m_options.boxPort);
    m_playback = std::make_unique<CPlaybackController>(*m_box, *m_player, m_state);
    m_remoteBridge = std::make_unique<CRemoteBridge>(*m_box);

    m_frame = std::make_unique<CMainFrame>(*this);
    if (!m_frame->LoadFrame())
        return false;
    KelvoFrameCommands::Add(m_frame->Commands(), *m_frame, *this);
    if (auto* rcu = qobject_cast<CKelvoRCUWindow*>(m_frame->RemoteWindow())) {
        QObject::connect(rcu, &CKelvoRCUWindow::bnClicked, m_remoteBridge.get(), &CRemoteBridge::OnKey);
        QObject::connect(rcu, &CKelvoRCUWindow::attached, m_remoteBridge.get(), &CRemoteBridge::OnAttached);
    }
    m_frame->setWindowTitle(CStringTable::Get(CStringTable::IDS_APP_TITLE));
    m_keeper = std::make_unique<CBoxKeeper>(*m_presence, *m_box, *m_playback, *m_player, m_state, *m_wrapper,
                                            [frame = m_frame.get()] { return frame->RefreshFromBox(); });
    m_desktop = std::make_unique<CKelvoDesktop>(*this, *m_frame, m_options.reminderClock);
    if (m_options.frameBuilt)
        m_options.frameBuilt(*this, *m_frame);

    if (m_state.windowRight - m_state.windowLeft > 0)
        m_frame->setGeometry(m_state.WindowRect());
    else
        m_frame->resize(m_frame->minimumSize());

    if (m_state.fullScreen)
        m_frame->SetFullScreen(true);
    else if (m_state.maximized)
        m_frame->showMaximized();
    else
        m_frame->show();

    if (m_state.boxConfigured) {
        // A box that can be woken gets its wake packet when this finds it asleep, and the caption
        // tells the rest: no message box for a box that is on its way.
        std::optional<CBoxController::QuietScope> quiet;
        if (CWakeOnLan::ParseMac(m_state.boxMac))
            quiet.emplace(*m_box);
        m_frame->RefreshFromBox();
    }
    return true;
}

int CKelvoPlayerApp::WakeBox()
{
    return m_keeper ? m_keeper->Wake() : 0;
}

int CKelvoPlayerApp::ExitInstance()
{
    m_desktop.reset();
    m_keeper.reset();
    m_frame.reset();
    // After the stream was stopped with the frame: the power key of the remote, briefly, and
    // only to a box that answers.
    if (m_state.standbyOnExit && m_state.boxConfigured && !m_presence->IsOffline() &&
        m_presence->HasAnswered()) {
        const int saved = m_wrapper->timeLimit;
        m_wrapper->timeLimit = kStandbyTimeLimitMs;
        m_box->SendRemoteKey(kPowerKey, false);
        m_wrapper->timeLimit = saved;
    }
    if (m_lock)
        m_lock->unlock();
    return 0;
}

bool CKelvoPlayerApp::SaveSettings()
{
    return m_connection->Save();
}
