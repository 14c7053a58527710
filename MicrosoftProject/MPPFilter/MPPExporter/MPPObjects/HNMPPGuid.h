#pragma once
// The raw 16 bytes of a GUID as MPP records store them, and a fresh random
// one for every new record.

#include <array>
#include <cstdint>

namespace zk {

using HNMPPGuid = std::array<uint8_t, 16>;

HNMPPGuid newRandomMPPGuid();

} // namespace zk
