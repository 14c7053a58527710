#include "Platform/Foundation/VFRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace zk {

namespace {

uint32_t rotl(uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

} // namespace

VFRandomState::VFRandomState(const uint32_t* seed, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        s_[i % 4] ^= seed[i];
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0)
        s_ = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x6A09E667u};
}

uint32_t VFRandomState::nextUInt32()
{
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

double VFRandomState::nextDouble()
{
    // 27 high bits of the first output and 26 of the second make a 53-bit
    // integer, scaled by 2^-53: every value is a multiple of 2^-53 below 1.
    const uint64_t high = nextUInt32() >> 5;
    const uint64_t low = nextUInt32() >> 6;
    return double((high << 26) | low) * 0x1.0p-53;
}

Data VFRandomCreateDataOfLength(size_t length)
{
    Data data(length);
    size_t filled = 0;
    while (filled < length) {
        const ssize_t got = getrandom(data.data() + filled, length - filled, 0);
        if (got > 0) {
            filled += size_t(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // No kernel source: the library's device is good enough for seeds.
        std::random_device device;
        for (; filled < length; ++filled)
            data[filled] = uint8_t(device());
    }
    return data;
}

VFRandomState* VFRandomStateCreateWithSeed32(const uint32_t* seed, size_t count)
{
    return new VFRandomState(seed, count);
}

double VFRandomNextStateDouble(VFRandomState* state)
{
    return state->nextDouble();
}

void VFRandomStateDestroy(VFRandomState* state)
{
    delete state;
}

} // namespace zk
