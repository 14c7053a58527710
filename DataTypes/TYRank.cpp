#include "DataTypes/TYRank.h"

#include "Platform/Foundation/VFRandom.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace zk {

TYRank::TYRank(std::vector<int8_t> bytes) : bytes_(std::move(bytes)) {}

Ref<TYRank> TYRank::trimmed(std::vector<int8_t> bytes)
{
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    if (bytes.empty())
        return zero();
    return Ref<TYRank>(new TYRank(std::move(bytes)));
}

Ref<TYRank> TYRank::zero()
{
    static const Ref<TYRank> empty(new TYRank({}));
    return empty;
}

Ref<TYRank> TYRank::newRankWithBytes(const int8_t* bytes, uint32_t length)
{
    return trimmed(std::vector<int8_t>(bytes, bytes + length));
}

Ref<TYRank> TYRank::newRankWithBytes(std::initializer_list<int> bytes)
{
    std::vector<int8_t> v;
    v.reserve(bytes.size());
    for (int b : bytes)
        v.push_back(int8_t(b));
    return trimmed(std::move(v));
}

Ref<TYRank> TYRank::newRandomRank()
{
    return newRandomRankOfLength(4);
}

Ref<TYRank> TYRank::newRandomRankOfLength(unsigned count)
{
    // One generator for the process, seeded once from the clock; every draw
    // holds the lock.
    static std::mutex lock;
    static VFRandomState* state = [] {
        const auto now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        const uint32_t seed[4] = {uint32_t(now), uint32_t(now >> 32), 0x9e3779b9u, uint32_t(uintptr_t(&lock))};
        return new VFRandomState(seed, 4);
    }();
    std::vector<int8_t> bytes(count);
    {
        std::lock_guard guard(lock);
        for (auto& b : bytes)
            b = int8_t(uint8_t(state->nextUInt32()));
    }
    return trimmed(std::move(bytes));
}

Ref<TYRank> TYRank::newRankBetweenRank(const TYRank& a, const TYRank& b)
{
    const size_t longer = std::max(a.bytes_.size(), b.bytes_.size());
    size_t i = 0;
    while (i < longer && a.byteAt(i) == b.byteAt(i))
        ++i;
    if (i == longer)
        i = longer + 1;
    std::vector<int8_t> result;
    if (b.byteAt(i) - a.byteAt(i) >= 2) {
        result.resize(i + 1);
        for (size_t k = 0; k < i; ++k)
            result[k] = int8_t(a.byteAt(k));
        result[i] = int8_t((a.byteAt(i) + b.byteAt(i)) / 2);
        return trimmed(std::move(result));
    }
    size_t j = i + 1;
    while (a.byteAt(j) == 127)
        ++j;
    const int c = a.byteAt(j);
    result.resize(j + 1);
    for (size_t k = 0; k <= i; ++k)
        result[k] = int8_t(a.byteAt(k));
    for (size_t k = i + 1; k < j; ++k)
        result[k] = 127;
    const int m = (c + 127) / 2;
    result[j] = int8_t(m > c ? m : c + 1);
    return trimmed(std::move(result));
}

namespace {

// Before (step -1) or after (step 1) a rank: n is the smallest even count
// above the leading run of extreme bytes, and the last of n bytes steps with
// borrow or carry.
Ref<TYRank> stepRank(const TYRank& rank, int step)
{
    const int extreme = step < 0 ? -128 : 127;
    size_t k = 0;
    while (k < rank.length() && rank.byteAt(k) == extreme)
        ++k;
    const size_t n = (k / 2 + 1) * 2;
    std::vector<int8_t> bytes(n);
    for (size_t p = 0; p < n; ++p)
        bytes[p] = int8_t(rank.byteAt(p));
    size_t p = n - 1;
    while (bytes[p] == extreme && p > 0) {
        bytes[p] = int8_t(step < 0 ? 127 : -128);
        --p;
    }
    bytes[p] = int8_t(bytes[p] + step);
    return TYRank::newRankWithBytes(bytes.data(), uint32_t(bytes.size()));
}

} // namespace

Ref<TYRank> TYRank::newRankBeforeRank(const TYRank& rank)
{
    return stepRank(rank, -1);
}

Ref<TYRank> TYRank::newRankAfterRank(const TYRank& rank)
{
    return stepRank(rank, 1);
}

Ref<TYRank> TYRank::newRankWithInt32(int32_t value)
{
    const uint32_t u = uint32_t(value);
    std::vector<int8_t> bytes{int8_t(uint8_t(u >> 24)), int8_t(uint8_t((u >> 16) ^ 0x80)),
                              int8_t(uint8_t((u >> 8) ^ 0x80)), int8_t(uint8_t(u ^ 0x80))};
    return trimmed(std::move(bytes));
}

int32_t TYRank::int32Value() const
{
    const auto byte = [this](size_t i) { return uint32_t(uint8_t(int8_t(byteAt(i)))); };
    const uint32_t u = (byte(0) << 24) | ((byte(1) ^ 0x80) << 16) | ((byte(2) ^ 0x80) << 8) | (byte(3) ^ 0x80);
    return int32_t(u);
}

int TYRank::compareToRank(const TYRank* other) const
{
    if (!other)
        return -1;
    const size_t longer = std::max(bytes_.size(), other->bytes_.size());
    for (size_t i = 0; i < longer; ++i) {
        const int x = byteAt(i);
        const int y = other->byteAt(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool TYRank::isEqualToRank(const TYRank* other) const
{
    return other && bytes_ == other->bytes_;
}

size_t TYRank::hash() const
{
    size_t h = 1469598103934665603ull;
    for (int8_t b : bytes_)
        h = (h ^ uint8_t(b)) * 1099511628211ull;
    return h;
}

std::string TYRank::description() const
{
    char head[48];
    std::snprintf(head, sizeof head, "<TYRank:%p ", static_cast<const void*>(this));
    std::string text = head;
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (i)
            text += ", ";
        text += std::to_string(int(bytes_[i]));
    }
    return text + ">";
}

} // namespace zk
