#pragma once
// Base of the compound-file wrappers: keeps the engine's code of the last
// operation that records one (0 at creation).

#include "Platform/Foundation/Object.h"

#include <cstdint>

namespace zk {

class SSLObject : public Object {
public:
    int32_t lastError() const { return m_lastError; }

protected:
    SSLObject() = default;
    int32_t record(int32_t code)
    {
        m_lastError = code;
        return code;
    }

    int32_t m_lastError = 0;
};

} // namespace zk
