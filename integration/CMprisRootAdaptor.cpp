#include "integration/CMprisRootAdaptor.h"

#include "integration/CMprisService.h"

CMprisRootAdaptor::CMprisRootAdaptor(CMprisService& service) : QDBusAbstractAdaptor(&service), m_service(service)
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
