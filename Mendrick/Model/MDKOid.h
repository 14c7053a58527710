#pragma once
// Registry keys of object identifiers: the identifier's bytes as a string,
// so that maps compare identifiers by value.

#include "Platform/Foundation/Value.h"

#include <string>

namespace zk {

using MDKOidKey = std::string;

inline MDKOidKey MDKKeyForOid(const Value& oid)
{
    if (oid.isData())
        return MDKOidKey(oid.dataValue().begin(), oid.dataValue().end());
    if (oid.isString())
        return oid.stringValue();
    return {};
}

inline Value MDKOidForKey(const MDKOidKey& key)
{
    return key.empty() ? Value() : Value(Data(key.begin(), key.end()));
}

} // namespace zk
