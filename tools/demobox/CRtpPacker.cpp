#include "CRtpPacker.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>

namespace {

constexpr uint8_t kMpegTsPayload = 33;

} // namespace

CRtpPacker::CRtpPacker(const QHostAddress& client, quint16 clientPort, QObject* parent)
    : QObject(parent), m_client(client), m_clientPort(clientPort),
      // A receiver must not take a new stream for the continuation of the one before.
      m_sequence(static_cast<uint16_t>(QRandomGenerator::global()->generate())),
      m_ticksBase(QRandomGenerator::global()->generate()), m_source(QRandomGenerator::global()->generate())
{
    connect(&m_in, &QUdpSocket::readyRead, this, &CRtpPacker::onReadyRead);
    m_clock.start();
}

bool CRtpPacker::listen(QString* why)
{
    if (!m_in.bind(QHostAddress::LocalHost, 0)) {
        *why = QStringLiteral("RTP packer: %1").arg(m_in.errorString());
        return false;
    }
    // A busy moment must not cost datagrams here that the network would not have lost.
    m_in.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);
    return true;
}

QByteArray CRtpPacker::pack(const QByteArray& payload, uint32_t ticks)
{
    const uint16_t sequence = m_sequence++;
    const uint32_t stamp = m_ticksBase + ticks;
    QByteArray out;
    out.reserve(12 + payload.size());
    const char header[12] = {static_cast<char>(0x80),           static_cast<char>(kMpegTsPayload),
                             static_cast<char>(sequence >> 8),  static_cast<char>(sequence),
                             static_cast<char>(stamp >> 24),    static_cast<char>(stamp >> 16),
                             static_cast<char>(stamp >> 8),     static_cast<char>(stamp),
                             static_cast<char>(m_source >> 24), static_cast<char>(m_source >> 16),
                             static_cast<char>(m_source >> 8),  static_cast<char>(m_source)};
    out.append(header, sizeof header);
    out.append(payload);
    return out;
}

void CRtpPacker::onReadyRead()
{
    while (m_in.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_in.receiveDatagram();
        // The time of sending, as ffmpeg's packetiser stamps it too.
        const auto ticks = static_cast<uint32_t>(m_clock.nsecsElapsed() / 1000 * 9 / 100);
        m_out.writeDatagram(pack(datagram.data(), ticks), m_client, m_clientPort);
    }
}
