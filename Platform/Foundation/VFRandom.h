#pragma once
// A small seeded random generator whose sequence is fixed by its seed on
// every platform and build: xoshiro128** (Blackman and Vigna) over four
// 32-bit words of state. A seed of four zero words (which would make the
// generator stick at zero) is replaced by a fixed non-zero state. Doubles
// take 53 bits from two successive outputs, so they are uniform on [0, 1)
// with the full precision of a double.
//
// A state is used by one thread at a time; states share nothing.

#include "Platform/Foundation/Value.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zk {

class VFRandomState {
public:
    // The seed words beyond the fourth are folded into the first four; fewer
    // than four leave the rest 0.
    VFRandomState(const uint32_t* seed, size_t count);

    uint32_t nextUInt32();
    // Uniform on [0, 1).
    double nextDouble();

private:
    std::array<uint32_t, 4> s_{};
};

// `length` bytes from the system's entropy source.
Data VFRandomCreateDataOfLength(size_t length);
// A new state seeded from `count` 32-bit words; destroy it with
// VFRandomStateDestroy.
VFRandomState* VFRandomStateCreateWithSeed32(const uint32_t* seed, size_t count);
double VFRandomNextStateDouble(VFRandomState* state);
void VFRandomStateDestroy(VFRandomState* state);

} // namespace zk
