#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

namespace zk {

SSLStorage::SSLStorage(Ref<SSLRoot> root, Storage* storage) : root_(std::move(root)), m_pStorage(storage) {}

SSLStorage::~SSLStorage() = default;

// The engine storage lives only while the root's file is open; a root that
// finished writing refuses every further request.
bool SSLStorage::usable()
{
    if (root_ && root_->engineRoot())
        return true;
    record(kSSLErrorInvalidArgument);
    return false;
}

Ref<SSLStorage> SSLStorage::createChildStorageWithName(std::u32string_view name)
{
    if (!usable())
        return nullptr;
    Storage* child = nullptr;
    if (record(storageCreateStorage(m_pStorage, name, &child)) != kSSLNoError)
        return nullptr;
    return make<SSLStorage>(root_, child);
}

Ref<SSLStorage> SSLStorage::childStorageWithName(std::u32string_view name)
{
    if (!usable())
        return nullptr;
    Storage* child = nullptr;
    if (record(storageOpenStorage(m_pStorage, name, &child)) != kSSLNoError)
        return nullptr;
    return make<SSLStorage>(root_, child);
}

Ref<SSLStream> SSLStorage::createChildStreamWithName(std::u32string_view name)
{
    if (!usable())
        return nullptr;
    Stream* child = nullptr;
    if (record(storageCreateStream(m_pStorage, name, &child)) != kSSLNoError)
        return nullptr;
    StgInfo info;
    if (record(streamGetInfo(child, &info)) != kSSLNoError)
        return nullptr;
    return make<SSLStream>(root_, child, std::move(info));
}

Ref<SSLStream> SSLStorage::childStreamWithName(std::u32string_view name)
{
    if (!usable())
        return nullptr;
    Stream* child = nullptr;
    if (record(storageOpenStream(m_pStorage, name, &child)) != kSSLNoError)
        return nullptr;
    StgInfo info;
    if (record(streamGetInfo(child, &info)) != kSSLNoError)
        return nullptr;
    return make<SSLStream>(root_, child, std::move(info));
}

std::optional<std::string> SSLStorage::storageName()
{
    if (!m_pInfo) {
        if (!usable())
            return std::nullopt;
        auto info = std::make_unique<StgInfo>();
        if (record(storageGetInfo(m_pStorage, info.get())) != kSSLNoError)
            return std::nullopt;
        m_pInfo = std::move(info);
    }
    if (m_lastError != kSSLNoError)
        return std::nullopt;
    return SSL::stringWithWCharStr(m_pInfo->name);
}

bool SSLStorage::listChildren()
{
    if (m_childrenCount >= 0)
        return true;
    if (!usable())
        return false;
    std::vector<StgInfo> children;
    if (record(storageGetChildrenInfo(m_pStorage, &children)) != kSSLNoError)
        return false;
    // A storage without children is listed again at every request.
    if (children.empty())
        return true;
    m_paChildrenInfo = std::move(children);
    m_childrenCount = int32_t(m_paChildrenInfo.size());
    return true;
}

int32_t SSLStorage::childCount()
{
    if (!listChildren() || m_lastError != kSSLNoError)
        return -1;
    return m_childrenCount < 0 ? 0 : m_childrenCount;
}

std::optional<std::string> SSLStorage::childNameByIndex(int32_t index)
{
    if (!listChildren() || index < 0 || index >= int32_t(m_paChildrenInfo.size()))
        return std::nullopt;
    return SSL::stringWithWCharStr(m_paChildrenInfo[size_t(index)].name);
}

int32_t SSLStorage::childTypeByIndex(int32_t index)
{
    if (!listChildren() || index < 0 || index >= int32_t(m_paChildrenInfo.size()))
        return -1;
    return m_paChildrenInfo[size_t(index)].type;
}

} // namespace zk
