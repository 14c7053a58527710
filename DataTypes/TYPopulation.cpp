#include "DataTypes/TYPopulation.h"

#include "Platform/Foundation/Diagnostics.h"

#include <cinttypes>
#include <climits>
#include <cstdio>

namespace zk {
namespace {

template <class U>
class PairPopulation final : public TYPopulation {
public:
    PairPopulation(uint64_t k, uint64_t n) : population_(U(k)), totalPopulation_(U(n)) {}
    uint64_t population() const override { return population_; }
    uint64_t totalPopulation() const override { return totalPopulation_; }
    unsigned storageBits() const override { return sizeof(U) * 8; }
    bool isUnity() const override { return false; }

private:
    U population_;
    U totalPopulation_;
};

template <class U>
class UnityPopulation final : public TYPopulation {
public:
    explicit UnityPopulation(uint64_t n) : population_(U(n)) {}
    uint64_t population() const override { return population_; }
    uint64_t totalPopulation() const override { return population_; }
    unsigned storageBits() const override { return sizeof(U) * 8; }
    bool isUnity() const override { return true; }

private:
    U population_;
};

// The three everyday values; kept for the life of the process.
template <uint64_t K, uint64_t N>
class SharedPopulation final : public TYPopulation {
public:
    uint64_t population() const override { return K; }
    uint64_t totalPopulation() const override { return N; }
    unsigned storageBits() const override { return 0; }
    bool isUnity() const override { return K == N; }
};

const Ref<TYPopulation>& zeroOfZero()
{
    static const Ref<TYPopulation> shared(new SharedPopulation<0, 0>());
    return shared;
}
const Ref<TYPopulation>& zeroOfOne()
{
    static const Ref<TYPopulation> shared(new SharedPopulation<0, 1>());
    return shared;
}
const Ref<TYPopulation>& oneOfOne()
{
    static const Ref<TYPopulation> shared(new SharedPopulation<1, 1>());
    return shared;
}

[[noreturn]] void refuse(const char* format, uint64_t a, uint64_t b = 0)
{
    char message[160];
    std::snprintf(message, sizeof message, format, a, b);
    ZK_ASSERT(false, message);
    std::abort();
}

int compareUnsigned(uint64_t a, uint64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

Ref<TYPopulation> TYPopulation::newPopulation(uint64_t k, uint64_t n)
{
    if (n == 1 && k <= 1)
        return k == 1 ? oneOfOne() : zeroOfOne();
    if (k == 0 && n == 0)
        return zeroOfZero();
    if (k > n)
        refuse("Population '%" PRIu64 "' is greater than total population '%" PRIu64 "'", k, n);
    if (n > UINT32_MAX)
        refuse("Value '%" PRIu64 "' is too large for the available population classes", n);
    if (k == n) {
        if (n <= UINT8_MAX)
            return make<UnityPopulation<uint8_t>>(n);
        if (n <= UINT16_MAX)
            return make<UnityPopulation<uint16_t>>(n);
        return make<UnityPopulation<uint32_t>>(n);
    }
    if (n <= UINT8_MAX)
        return make<PairPopulation<uint8_t>>(k, n);
    if (n <= UINT16_MAX)
        return make<PairPopulation<uint16_t>>(k, n);
    return make<PairPopulation<uint32_t>>(k, n);
}

Ref<TYPopulation> TYPopulation::newPopulationWithState(unsigned state)
{
    switch (state) {
    case TYPopulationStateNone:
        return zeroOfZero();
    case TYPopulationStateChecked:
        return oneOfOne();
    case TYPopulationStateMixed:
        return nullptr;
    default:
        return zeroOfOne();
    }
}

bool TYPopulation::isShared() const
{
    return this == zeroOfZero().get() || this == zeroOfOne().get() || this == oneOfOne().get();
}

TYPopulationState TYPopulation::populationState() const
{
    const uint64_t k = population();
    const uint64_t n = totalPopulation();
    if (n == 0)
        return TYPopulationStateNone;
    if (k == 0)
        return TYPopulationStateUnchecked;
    return k == n ? TYPopulationStateChecked : TYPopulationStateMixed;
}

Ref<TYPopulation> TYPopulation::newPopulationByAddingPopulation(const TYPopulation& other) const
{
    return newPopulation(population() + other.population(), totalPopulation() + other.totalPopulation());
}

TYPopulation::Rational TYPopulation::rationalValue() const
{
    if (population() > uint64_t(INT32_MAX))
        refuse("Cannot convert population of %" PRIu64 " (which is greater than %" PRIu64 ") to a rational",
               population(), uint64_t(INT32_MAX));
    if (totalPopulation() > uint64_t(INT32_MAX))
        refuse("Cannot convert population total of %" PRIu64 " (which is greater than %" PRIu64 ") to a rational",
               totalPopulation(), uint64_t(INT32_MAX));
    return {int32_t(population()), int32_t(totalPopulation())};
}

bool TYPopulation::isEqual(const TYPopulation* other) const
{
    return other && other->population() == population() && other->totalPopulation() == totalPopulation();
}

int TYPopulation::compareByPopulation(const TYPopulation* other) const
{
    return other ? compareUnsigned(population(), other->population()) : -1;
}

int TYPopulation::compareByTotalPopulation(const TYPopulation* other) const
{
    return other ? compareUnsigned(totalPopulation(), other->totalPopulation()) : -1;
}

int TYPopulation::compareByMissingPopulation(const TYPopulation* other) const
{
    return other ? compareUnsigned(missingPopulation(), other->missingPopulation()) : -1;
}

int TYPopulation::compareByFractionFull(const TYPopulation* other) const
{
    if (!other)
        return -1;
    const Rational a = rationalValue();
    const Rational b = other->rationalValue();
    // An empty total reads as the fraction 0. Both counts stay below 2^31,
    // so the cross products fit in 64 bits.
    const int64_t left = a.denominator ? int64_t(a.numerator) * (b.denominator ? b.denominator : 1) : 0;
    const int64_t right = b.denominator ? int64_t(b.numerator) * (a.denominator ? a.denominator : 1) : 0;
    return left < right ? -1 : (left > right ? 1 : 0);
}

std::string TYPopulation::description() const
{
    char text[96];
    std::snprintf(text, sizeof text, "<TYPopulation: %p -- %" PRIu64 " of %" PRIu64 ">", static_cast<const void*>(this),
                  population(), totalPopulation());
    return text;
}

} // namespace zk
