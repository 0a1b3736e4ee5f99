#include "protocol/CGuideLoader.h"

#include "model/CGuideStore.h"

#include <algorithm>

CGuideLoader::CGuideLoader(CQuarnWrapper& wrapper, const IBoxLink& reader, CGuideStore& store,
                           QObject* parent)
    : QObject(parent), m_wrapper(wrapper), m_reader(reader), m_store(store)
{}

CGuideLoader::~CGuideLoader() = default;

void CGuideLoader::SetBox(const QString& boxId)
{
    if (boxId == m_boxId)
        return;
    m_boxId = boxId;
    m_store.Clear();
}

void CGuideLoader::SetServices(std::vector<int> keys)
{
    m_services = std::move(keys);
    emit progress(Done(), Total());
}

void CGuideLoader::SetVisible(int first, int count)
{
    m_firstVisible = std::max(0, first);
    m_visibleCount = std::max(0, count);
}

void CGuideLoader::Start()
{
    m_running = true;
}

void CGuideLoader::Stop()
{
    m_running = false;
}

int CGuideLoader::Total() const
{
    return static_cast<int>(m_services.size());
}

int CGuideLoader::Done() const
{
    return static_cast<int>(
        std::count_if(m_services.begin(), m_services.end(), [this](int key) { return m_store.Has(key); }));
}
