/*
 * CDemoBox owns the box's state: channel database, alarm book, fault table and request log, plus
 * the streamer, the query and HLS servers, the UPnP announcer and the wake-on-LAN socket. start
 * brings these up, and onRequest receives each HTTP exchange and hands it to handleQuery,
 * handleControl or handleHls. A query runs its commands one by one through runCommand into a
 * CXmlReplyWriter. The reply then goes out through deliver, or through deliverWhenPlaylistReady,
 * which takes a count of tries left. The power flag and the live ordinal are shared across
 * requests.
 */
#pragma once

#include "CAlarmBook.h"
#include "CBoxOptions.h"
#include "CChannelDatabase.h"
#include "CFaultTable.h"
#include "CQueryText.h"
#include "CRequestLog.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class CHttpExchange;
class CHttpServer;
class CStreamer;
class CUpnpAnnouncer;
class QUdpSocket;
class CXmlReplyWriter;

// The simulated set-top box: answers the query endpoint /qnql, streams services, keeps timers,
// serves HLS under /quarn/, announces itself by UPnP, and takes its faults and log requests on
// the control endpoint /demobox/.
class CDemoBox final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CDemoBox)
public:
    explicit CDemoBox(CBoxOptions options, QObject* parent = nullptr);
    // Must be defined where CStreamer, CHttpServer, CUpnpAnnouncer and QUdpSocket are complete
    // types, because std::unique_ptr deletes them in this destructor.
    ~CDemoBox() override;

    // Returns false and fills `error` when the box cannot come up.
    bool start(QString* error);
    quint16 port() const;
    QString readyLine() const;
    QString hlsUrl() const;
    quint16 wolPort() const;

    // A magic packet: six 0xFF bytes and then sixteen times the hardware address (six bytes),
    // anything after that ignored. Whether `datagram` is one for `mac` ("AA:BB:CC:DD:EE:FF").
    static bool isMagicPacketFor(const QByteArray& datagram, const QString& mac);

private:
    void onRequest(CHttpExchange* exchange);
    void handleQuery(CHttpExchange* exchange, const CQueryText::Target& target);
    void handleControl(CHttpExchange* exchange, const QByteArray& path, const QByteArray& query);
    void handleHls(CHttpExchange* exchange, const QByteArray& path);
    void setPower(bool on, const QString& why);
    void onWakeDatagrams();
    // The exchange is held by QPointer, which turns null if the exchange object is destroyed
    // before the reply is ready.
    void deliver(const QPointer<CHttpExchange>& exchange, const QByteArray& body,
                 const std::optional<CFaultTable::Fault>& fault);
    void deliverWhenPlaylistReady(const QPointer<CHttpExchange>& exchange, const QByteArray& body,
                                  const std::optional<CFaultTable::Fault>& fault, int triesLeft);

    qint64 boxNow() const;
    QByteArray contentType() const;
    void writeHeaderStart(CXmlReplyWriter& w) const;
    // `hlsStarted` is an out-flag that tells the caller a command began an HLS stream.
    void runCommand(const QueryCommand& command, CXmlReplyWriter& w,
                    const std::optional<CFaultTable::Fault>& sectionFault, bool* hlsStarted);

    void checkPin(const QueryCommand& c, CXmlReplyWriter& w);
    void favGroup(CXmlReplyWriter& w);
    void svcList(CXmlReplyWriter& w);
    void alarmList(CXmlReplyWriter& w);
    void status(CXmlReplyWriter& w);
    void epgInfo(const QueryCommand& c, CXmlReplyWriter& w);
    void setAlarm(const QueryCommand& c, CXmlReplyWriter& w);
    void startStreaming(const QueryCommand& c, CXmlReplyWriter& w, bool* hlsStarted);
    void stopStreaming(CXmlReplyWriter& w);
    void rcu(const QueryCommand& c, CXmlReplyWriter& w);

    void writeEvent(CXmlReplyWriter& w, const DemoEvent& event) const;
    void writeServiceReference(CXmlReplyWriter& w, const DemoService* service) const;
    void writeStreamingState(CXmlReplyWriter& w) const;
    void writeAlarm(CXmlReplyWriter& w, const DemoAlarm& alarm, std::optional<int> error) const;
    bool targetAllowed(const QString& clientIp) const;

    // Static and returns a plain C string, so it depends only on the command name and not on any
    // box state.
    static const char* sectionOf(const QString& command);

    CBoxOptions m_options;
    CChannelDatabase m_db;
    CAlarmBook m_alarms;
    CFaultTable m_faults;
    CRequestLog m_log;
    std::unique_ptr<CStreamer> m_streamer;
    std::unique_ptr<CHttpServer> m_server;
    std::unique_ptr<CHttpServer> m_hlsServer;
    std::unique_ptr<CUpnpAnnouncer> m_upnp;
    std::unique_ptr<QUdpSocket> m_wol;
    // The box starts switched on; setPower changes the flag and takes the reason as text.
    bool m_powered = true;
    int m_liveOrdinal = 0;
};
