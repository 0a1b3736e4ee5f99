#pragma once

// Small helpers shared by the tests of several areas.

#include <arpa/inet.h>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// Seconds since 1970 of a local date-time, as the box's texts are read (the system decides DST).
inline long long Local(int y, int mo, int d, int h, int mi, int s = 0)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

// Runs a scope in central European time, with its summer time, whatever the machine's zone is.
class CetZone
{
public:
    CetZone()
    {
        if (const char* zone = std::getenv("TZ")) {
            m_saved = zone;
            m_had = true;
        }
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    ~CetZone()
    {
        if (m_had)
            ::setenv("TZ", m_saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    CetZone(const CetZone&) = delete;
    CetZone& operator=(const CetZone&) = delete;

private:
    std::string m_saved;
    bool m_had = false;
};

// A loopback port of the given socket type (SOCK_STREAM, SOCK_DGRAM) that nothing listens on
// right now.
inline int FreeLoopbackPort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}
