#pragma once

#include "integration/CMprisActions.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// What the bus adaptors read and ask of the player they export: property values computed when
// read, and requests carried out once the call has been answered.
class IMprisPlayer
{
public:
    virtual ~IMprisPlayer() = default;

    virtual QString PlaybackStatus() const = 0;
    virtual QVariantMap Metadata() const = 0;
    virtual double Volume() const = 0;
    virtual bool CanGoNext() const = 0;
    virtual bool CanGoPrevious() const = 0;
    virtual bool CanPlay() const = 0;
    virtual bool CanPause() const = 0;

    virtual const CMprisActions& Actions() const = 0;
    virtual void Run(const std::function<void()>& action) = 0;
    virtual void RequestVolume(double volume) = 0;

protected:
    IMprisPlayer() = default;
    IMprisPlayer(const IMprisPlayer&) = default;
    IMprisPlayer& operator=(const IMprisPlayer&) = default;
};
