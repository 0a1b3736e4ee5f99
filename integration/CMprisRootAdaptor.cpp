/*
 * Carries the root interface's Raise and Quit to the raise and quit actions, through the player's
 * Run like the transport controls.
 */
#include "integration/CMprisRootAdaptor.h"

#include "integration/IMprisPlayer.h"

CMprisRootAdaptor::CMprisRootAdaptor(QObject& owner, IMprisPlayer& player)
    : QDBusAbstractAdaptor(&owner), m_service(player)
{}

CMprisRootAdaptor::~CMprisRootAdaptor() = default;

void CMprisRootAdaptor::Raise()
{
    m_service.Run(m_service.Actions().raise);
}

void CMprisRootAdaptor::Quit()
{
    m_service.Run(m_service.Actions().quit);
}
