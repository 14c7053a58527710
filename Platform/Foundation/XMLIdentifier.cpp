#include "Platform/Foundation/XMLIdentifier.h"

#include <atomic>
#include <cstdint>
#include <random>

namespace zk {

namespace {

// splitmix64's finaliser: a bijection of 64-bit words, so distinct counter
// values always give distinct identifiers.
uint64_t mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t processSeed()
{
    std::random_device device;
    return (uint64_t(device()) << 32) ^ uint64_t(device());
}

} // namespace

std::string VFXMLCreateID()
{
    static const uint64_t seed = processSeed();
    static std::atomic<uint64_t> counter{0};
    uint64_t bits = mix(seed + counter.fetch_add(1, std::memory_order_relaxed));

    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string identifier;
    identifier.reserve(14);
    // The first character is always a letter so that the text is an XML name;
    // the 13 following characters hold the 64 bits, 5 bits each.
    identifier.push_back(char('a' + (bits >> 60) % 26));
    for (int i = 0; i < 13; ++i) {
        identifier.push_back(digits[bits & 31]);
        bits >>= 5;
    }
    return identifier;
}

} // namespace zk
