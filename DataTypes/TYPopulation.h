#pragma once
// The value of a checkbox column: k of the n leaves below a row are checked.
// A leaf holds 0 of 1 or 1 of 1; a parent shows the sum of its children.
// Counts are stored in the smallest unsigned width that holds the total, and
// 0 of 0, 0 of 1 and 1 of 1 are shared instances. Immutable.
//
// Impossible or oversized counts (k > n, n > 2^32 - 1) are programming
// errors and stop the program with the message quoted in the factory.

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>

namespace zk {

enum TYPopulationState : unsigned {
    TYPopulationStateNone = 0,       // 0 of 0: no checkbox
    TYPopulationStateUnchecked = 1,  // 0 of n
    TYPopulationStateMixed = 2,      // k of n, 0 < k < n
    TYPopulationStateChecked = 3,    // n of n
};

class TYPopulation : public Object {
public:
    static Ref<TYPopulation> newPopulation(uint64_t population, uint64_t ofTotal);
    // None gives 0 of 0, checked 1 of 1, mixed no population, anything else
    // 0 of 1.
    static Ref<TYPopulation> newPopulationWithState(unsigned state);

    virtual uint64_t population() const = 0;
    virtual uint64_t totalPopulation() const = 0;
    uint64_t missingPopulation() const { return totalPopulation() - population(); }
    TYPopulationState populationState() const;
    Ref<TYPopulation> newPopulationByAddingPopulation(const TYPopulation& other) const;
    // k / n as a 32-bit ratio; counts above 2^31 - 1 stop the program.
    struct Rational {
        int32_t numerator;
        int32_t denominator;
    };
    Rational rationalValue() const;

    bool isEqual(const TYPopulation* other) const;
    size_t hash() const { return size_t(population() * 1000003u) ^ size_t(totalPopulation()); }
    int compareByPopulation(const TYPopulation* other) const;
    int compareByTotalPopulation(const TYPopulation* other) const;
    int compareByMissingPopulation(const TYPopulation* other) const;
    int compareByFractionFull(const TYPopulation* other) const;
    // The width of the stored counts in bits, and whether the total is the
    // population itself (n of n): for tests of the storage choice.
    virtual unsigned storageBits() const = 0;
    virtual bool isUnity() const = 0;
    bool isShared() const;
    std::string description() const;
};

} // namespace zk
