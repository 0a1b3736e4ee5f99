#pragma once

// Views tested against the demo box on loopback: the wrapper the database talks through is
// pointed at the box's port. Link `kelvo-demobox-testing`.

#include "DemoBoxProcess.h"
#include "protocol/CQuarnWrapper.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Failure, with the box's own error, when the box did not start.
inline testing::AssertionResult ConnectToDemoBox(CQuarnWrapper& wrapper, const DemoBoxProcess& box)
{
    if (!box.ok())
        return testing::AssertionFailure() << box.error();
    wrapper.address = QString::fromStdString(box.host());
    wrapper.port = box.port();
    return testing::AssertionSuccess();
}

// The set_alarm requests of a box log, in order, each matched as (alarm id, type, mode, event id).
inline std::vector<QRegularExpressionMatch> SetAlarmRequests(const std::string& log)
{
    const QRegularExpression alarm(
        QStringLiteral("alarm_id=(\\d+)&alarm_type=(\\d+)&alarm_mode=(\\d+)&.*evt_id=(\\d+)"));
    std::vector<QRegularExpressionMatch> requests;
    for (const QString& line : QString::fromStdString(log).split(QLatin1Char('\n'))) {
        const QString decoded = QUrl::fromPercentEncoding(line.toUtf8());
        if (decoded.contains(QStringLiteral("set_alarm")))
            requests.push_back(alarm.match(decoded));
    }
    return requests;
}
