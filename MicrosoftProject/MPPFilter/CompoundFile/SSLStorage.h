#pragma once
// A storage of a compound file. The wrapper keeps its root alive; the engine
// storage stays open until the root closes. Every operation that records a
// code sets lastError() to it, 0 on success.
//
// The storage's own description and its children's list are snapshots made
// on first use and kept by this wrapper: children created later appear only
// for a new wrapper.

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class SSLRoot;
class SSLStream;

class SSLStorage : public SSLObject {
public:
    SSLStorage(Ref<SSLRoot> root, Storage* storage);
    ~SSLStorage() override;

    Ref<SSLStorage> createChildStorageWithName(std::u32string_view name);
    Ref<SSLStorage> childStorageWithName(std::u32string_view name);
    Ref<SSLStream> createChildStreamWithName(std::u32string_view name);
    Ref<SSLStream> childStreamWithName(std::u32string_view name);

    // Null while lastError() is not 0.
    std::optional<std::string> storageName();
    // −1 while lastError() is not 0.
    int32_t childCount();
    // The child at that place of the listing (pre-order of the sibling tree);
    // null, or −1, when listing fails or the index is outside the listing.
    std::optional<std::string> childNameByIndex(int32_t index);
    int32_t childTypeByIndex(int32_t index);

private:
    bool listChildren();
    bool usable();

    Ref<SSLRoot> root_;
    Storage* m_pStorage = nullptr;
    std::unique_ptr<StgInfo> m_pInfo;
    std::vector<StgInfo> m_paChildrenInfo;
    int32_t m_childrenCount = -1;
};

} // namespace zk
