#include "DataTypes/TYPopulation.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(TYPopulation, StatesAndStorageFollowTheCounts)
{
    struct Case {
        uint64_t k, n;
        TYPopulationState state;
        unsigned bits;  // 0: a shared instance
        bool unity;
    };
    const Case cases[] = {
        {0, 0, TYPopulationStateNone, 0, true},      {0, 1, TYPopulationStateUnchecked, 0, false},
        {1, 1, TYPopulationStateChecked, 0, true},   {0, 7, TYPopulationStateUnchecked, 8, false},
        {7, 7, TYPopulationStateChecked, 8, true},   {3, 7, TYPopulationStateMixed, 8, false},
        {3, 300, TYPopulationStateMixed, 16, false}, {256, 256, TYPopulationStateChecked, 16, true},
        {255, 256, TYPopulationStateMixed, 16, false}, {65536, 65536, TYPopulationStateChecked, 32, true},
    };
    for (const Case& c : cases) {
        Ref<TYPopulation> p = TYPopulation::newPopulation(c.k, c.n);
        EXPECT_EQ(p->populationState(), c.state) << c.k << " of " << c.n;
        EXPECT_EQ(p->storageBits(), c.bits) << c.k << " of " << c.n;
        EXPECT_EQ(p->isUnity(), c.unity) << c.k << " of " << c.n;
        EXPECT_EQ(p->population(), c.k);
        EXPECT_EQ(p->totalPopulation(), c.n);
    }
    EXPECT_EQ(TYPopulation::newPopulation(1, 1).get(), TYPopulation::newPopulation(1, 1).get());
}

TEST(TYPopulation, AddsStatesAndCompares)
{
    Ref<TYPopulation> sum = TYPopulation::newPopulation(1, 1)->newPopulationByAddingPopulation(*TYPopulation::newPopulation(0, 1));
    EXPECT_EQ(sum->population(), 1u);
    EXPECT_EQ(sum->totalPopulation(), 2u);
    EXPECT_EQ(sum->populationState(), TYPopulationStateMixed);
    EXPECT_EQ(TYPopulation::newPopulation(0, 1)->newPopulationByAddingPopulation(*TYPopulation::newPopulation(0, 1))->populationState(),
              TYPopulationStateUnchecked);
    EXPECT_EQ(TYPopulation::newPopulationWithState(7)->totalPopulation(), 1u);
    EXPECT_EQ(TYPopulation::newPopulationWithState(TYPopulationStateMixed), nullptr);
    EXPECT_EQ(TYPopulation::newPopulationWithState(TYPopulationStateNone)->totalPopulation(), 0u);
    Ref<TYPopulation> third = TYPopulation::newPopulation(1, 3), twoSixths = TYPopulation::newPopulation(2, 6);
    EXPECT_EQ(third->compareByFractionFull(twoSixths.get()), 0);
    EXPECT_EQ(third->compareByPopulation(twoSixths.get()), -1);
    EXPECT_EQ(third->compareByMissingPopulation(twoSixths.get()), -1);
    EXPECT_EQ(third->compareByPopulation(nullptr), -1);
    EXPECT_TRUE(third->isEqual(TYPopulation::newPopulation(1, 3).get()));
    EXPECT_EQ(third->hash(), TYPopulation::newPopulation(1, 3)->hash());
}

TEST(TYPopulationDeathTest, ImpossibleCountsStopTheProgram)
{
    EXPECT_DEATH(TYPopulation::newPopulation(2, 1), "Population '2' is greater than total population '1'");
    EXPECT_DEATH(TYPopulation::newPopulation(4294967296ull, 4294967296ull),
                 "Value '4294967296' is too large for the available population classes");
    EXPECT_DEATH(TYPopulation::newPopulation(1, 4294967296ull), "too large");
}

} // namespace
} // namespace zk
