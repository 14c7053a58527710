#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPGuid.h"

#include <random>

namespace zk {

HNMPPGuid newRandomMPPGuid()
{
    // A version-4 UUID: random bits with the version and variant fields set.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    HNMPPGuid guid{};
    for (size_t i = 0; i < guid.size(); i += 8) {
        uint64_t bits = engine();
        for (size_t k = 0; k < 8; ++k)
            guid[i + k] = uint8_t(bits >> (8 * k));
    }
    guid[7] = uint8_t((guid[7] & 0x0F) | 0x40);
    guid[8] = uint8_t((guid[8] & 0x3F) | 0x80);
    return guid;
}

} // namespace zk
