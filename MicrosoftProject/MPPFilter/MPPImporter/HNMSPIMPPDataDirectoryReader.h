#pragma once
// The reader of one object storage ("TBkndTask", "TBkndRsc", ...), as far as
// its block readers use it: the property list of the file's version, the
// versions, and the UID rule that tells the fixed data reader which object
// each fixed item holds. The object readers derive from it and answer the
// rule of their kind.

#include "Platform/Foundation/Object.h"

#include <cstdint>

namespace zk {

class SSLStream;
class HNMPPDataReader;
class HNMSPIMPPPropertyList;

class HNMSPIMPPDataDirectoryReader : public Object {
public:
    // Throws std::logic_error when the list is missing.
    HNMSPIMPPDataDirectoryReader(const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);

    const HNMSPIMPPPropertyList* MPPPropertyList() const { return MPPPropertyList_; }
    // The list's mppVersion().
    int32_t version() const;
    // The version of the application that saved the file.
    int32_t appVersion() const { return appVersion_; }

    // The UID of the object whose fixed item starts at `dataItemOffset` of
    // `stream` and holds `dataItemSize` bytes, or a negative number for no
    // object. May set the object ID (0 or more) and whether the item is a
    // null object. The base answers −1.
    virtual int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                        int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                        HNMPPDataReader* caller);

private:
    const HNMSPIMPPPropertyList* MPPPropertyList_ = nullptr;
    int32_t appVersion_ = 0;
};

} // namespace zk
