#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>
#include <cstdint>

// Wraps the transport stream datagrams ffmpeg sends on loopback in RTP (payload type 33, MPEG-2
// transport stream) and sends them on to the client. ffmpeg's own RTP packetiser runs a transport
// stream muxer of its own that loses the streams' languages and dispositions from the programme
// map; a box's RTP carries its programme map as broadcast.
class CRtpPacker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CRtpPacker)
public:
    CRtpPacker(const QHostAddress& client, quint16 clientPort, QObject* parent = nullptr);

    // Binds a free loopback port for ffmpeg; false with the reason when it cannot.
    bool listen(QString* why);
    quint16 port() const { return m_in.localPort(); }

    // The RTP datagram for `payload`, the next in sequence, stamped `ticks` of a 90 kHz clock.
    QByteArray pack(const QByteArray& payload, uint32_t ticks);

private:
    void onReadyRead();

    QHostAddress m_client;
    quint16 m_clientPort;
    QUdpSocket m_in;
    QUdpSocket m_out;
    QElapsedTimer m_clock;
    uint16_t m_sequence;
    uint32_t m_ticksBase;
    uint32_t m_source;
};
