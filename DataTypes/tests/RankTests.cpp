#include "DataTypes/TYRankMovers.h"
#include "DataTypes/TYRankPath.h"

#include <gtest/gtest.h>

#include <random>

namespace zk {
namespace {

std::vector<int> bytesOf(const TYRank& rank)
{
    return std::vector<int>(rank.bytes(), rank.bytes() + rank.length());
}

Ref<TYRank> rank(std::initializer_list<int> bytes)
{
    return TYRank::newRankWithBytes(bytes);
}

TEST(TYRank, TrailingZerosAreDroppedAndNeverChangeOrder)
{
    EXPECT_EQ(rank({1, 0, 0})->length(), 1u);
    EXPECT_EQ(rank({1, 0, 0})->compareToRank(rank({1}).get()), 0);
    EXPECT_EQ(rank({0, 0})->length(), 0u);
    EXPECT_EQ(rank({5})->compareToRank(nullptr), -1);
    EXPECT_EQ(rank({5})->compareToRank(rank({5, 1}).get()), -1);
    EXPECT_EQ(rank({5})->compareToRank(rank({5, -1}).get()), 1);
    EXPECT_EQ(TYRank::zero()->compareToRank(rank({-1}).get()), 1);
    EXPECT_EQ(TYRank::zero()->compareToRank(rank({0, 1}).get()), -1);
}

TEST(TYRank, BetweenBeforeAndAfterMakeTheDocumentedBytes)
{
    struct Case {
        const char* what;
        Ref<TYRank> made;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"between 5 and 7", TYRank::newRankBetweenRank(*rank({5}), *rank({7})), {6}},
        {"between 5 and 6", TYRank::newRankBetweenRank(*rank({5}), *rank({6})), {5, 63}},
        {"between long run of 127", TYRank::newRankBetweenRank(*rank({5, 127, 127, 3}), *rank({6})), {5, 127, 127, 65}},
        {"between 5 and 5,1", TYRank::newRankBetweenRank(*rank({5}), *rank({5, 1})), {5, 0, 63}},
        {"between 5 and 5,0,2", TYRank::newRankBetweenRank(*rank({5}), *rank({5, 0, 2})), {5, 0, 1}},
        {"between 5,126 and 6", TYRank::newRankBetweenRank(*rank({5, 126}), *rank({6})), {5, 127}},
        {"between -128 and 127", TYRank::newRankBetweenRank(*rank({-128}), *rank({127})), {}},
        {"between equal ranks", TYRank::newRankBetweenRank(*rank({5}), *rank({5})), {5, 0, 0, 63}},
        {"between reversed ranks", TYRank::newRankBetweenRank(*rank({10}), *rank({5})), {10, 63}},
        {"between two empty ranks", TYRank::newRankBetweenRank(*TYRank::zero(), *TYRank::zero()), {0, 0, 63}},
        {"before empty", TYRank::newRankBeforeRank(*TYRank::zero()), {0, -1}},
        {"after empty", TYRank::newRankAfterRank(*TYRank::zero()), {0, 1}},
        {"before 5", TYRank::newRankBeforeRank(*rank({5})), {5, -1}},
        {"before 5,-128", TYRank::newRankBeforeRank(*rank({5, -128})), {4, 127}},
        {"after 0,127", TYRank::newRankAfterRank(*rank({0, 127})), {1, -128}},
        {"after 5,3,7", TYRank::newRankAfterRank(*rank({5, 3, 7})), {5, 4}},
        {"after 0,-1", TYRank::newRankAfterRank(*rank({0, -1})), {}},
        {"before -128", TYRank::newRankBeforeRank(*rank({-128})), {-128, -1}},
        {"before -128,-128", TYRank::newRankBeforeRank(*rank({-128, -128})), {-128, -128, 0, -1}},
        {"after 127,127", TYRank::newRankAfterRank(*rank({127, 127})), {127, 127, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(*c.made), c.bytes) << c.what;
}

TEST(TYRank, IntegersKeepTheirOrderAndComeBack)
{
    struct Case {
        int32_t value;
        std::vector<int> bytes;
    };
    const Case cases[] = {{INT32_MIN, {-128, -128, -128, -128}},
                          {0, {0, -128, -128, -128}},
                          {128, {0, -128, -128}},
                          {INT32_MAX, {127, 127, 127, 127}}};
    for (const Case& c : cases) {
        Ref<TYRank> r = TYRank::newRankWithInt32(c.value);
        EXPECT_EQ(bytesOf(*r), c.bytes) << c.value;
        EXPECT_EQ(r->int32Value(), c.value);
    }
    EXPECT_EQ(TYRank::zero()->int32Value(), 8421504);
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        const auto a = int32_t(random()), b = int32_t(random());
        EXPECT_EQ(TYRank::newRankWithInt32(a)->compareToRank(TYRank::newRankWithInt32(b).get()), (a > b) - (a < b));
    }
}

// Sibling ranks under random and repeated inserts: strict order always, and
// lengths that grow only as the documented rates allow.
TEST(TYRank, TenThousandRandomInsertsKeepStrictOrderAndShortKeys)
{
    std::mt19937 random(20);
    std::vector<Ref<TYRank>> ranks;
    for (int i = 0; i < 10000; ++i) {
        const size_t at = ranks.empty() ? 0 : random() % (ranks.size() + 1);
        Ref<TYRank> made;
        if (ranks.empty())
            made = TYRank::zero();
        else if (at == 0)
            made = TYRank::newRankBeforeRank(*ranks.front());
        else if (at == ranks.size())
            made = TYRank::newRankAfterRank(*ranks.back());
        else
            made = TYRank::newRankBetweenRank(*ranks[at - 1], *ranks[at]);
        ranks.insert(ranks.begin() + long(at), made);
    }
    size_t longest = 0;
    for (size_t i = 0; i < ranks.size(); ++i) {
        longest = std::max<size_t>(longest, ranks[i]->length());
        if (i) {
            ASSERT_EQ(ranks[i - 1]->compareToRank(ranks[i].get()), -1) << "at " << i;
        }
    }
    EXPECT_LE(longest, 12u);
}

TEST(TYRank, TenThousandInsertsAtOnePlaceKeepWorking)
{
    // Always just after the first sibling: the worst case for bisection.
    Ref<TYRank> low = rank({5});
    Ref<TYRank> high = rank({6});
    std::vector<Ref<TYRank>> inserted;
    for (int i = 0; i < 10000; ++i) {
        Ref<TYRank> made = TYRank::newRankBetweenRank(*low, *high);
        ASSERT_EQ(low->compareToRank(made.get()), -1) << i;
        ASSERT_EQ(made->compareToRank(high.get()), -1) << i;
        high = made;
        inserted.push_back(made);
    }
    // About one byte every six inserts.
    EXPECT_LE(high->length(), 10000u / 6 + 4);
    // Appending again and again stays within two bytes for a long while.
    Ref<TYRank> last = TYRank::zero();
    for (int i = 0; i < 10000; ++i) {
        Ref<TYRank> next = TYRank::newRankAfterRank(*last);
        ASSERT_EQ(last->compareToRank(next.get()), -1);
        last = next;
    }
    EXPECT_LE(last->length(), 2u);
    // Paths built from such long ranks still compare and share prefixes.
    Ref<TYRankPath> a = TYRankPath::rankPathWithRank(inserted.back())->rankPathByAddingRank(rank({1}));
    Ref<TYRankPath> b = TYRankPath::rankPathWithRank(inserted.front())->rankPathByAddingRank(rank({1}));
    EXPECT_EQ(a->compare(b.get()), -1);
    EXPECT_TRUE(a->hasPrefix(a->rankPathByRemovingLastRank().get()));
}

TEST(TYRankPath, ComparesRankByRankAndKnowsItsPrefixes)
{
    Ref<TYRankPath> empty = TYRankPath::emptyRankPath();
    Ref<TYRankPath> a = TYRankPath::rankPathWithRank(rank({1}));
    Ref<TYRankPath> ab = a->rankPathByAddingRank(rank({2}));
    Ref<TYRankPath> ac = a->rankPathByAddingRank(rank({3}));
    EXPECT_EQ(ab->compare(nullptr), -1);
    EXPECT_EQ(ab->compare(ab.get()), 0);
    EXPECT_EQ(a->compare(ab.get()), -1);
    EXPECT_EQ(ab->compare(ac.get()), -1);
    EXPECT_EQ(ac->compare(ab.get()), 1);
    EXPECT_TRUE(ab->hasPrefix(ab.get()));
    EXPECT_TRUE(ab->hasPrefix(empty.get()));
    EXPECT_TRUE(ab->hasPrefix(TYRankPath::rankPathWithRank(rank({1})).get()));
    EXPECT_FALSE(a->hasPrefix(ab.get()));
    EXPECT_FALSE(ac->hasPrefix(ab->rankPathByRemovingLastRank()->rankPathByAddingRank(rank({2})).get()));
    EXPECT_EQ(ab->length(), 2u);
    EXPECT_TRUE(ab->rankAtPosition(0)->isEqualToRank(rank({1}).get()));
    EXPECT_FALSE(ab->rankAtPosition(2));
    EXPECT_EQ(empty->description(), "");
}

// Objects holding ranks, for the movers.
struct Ranked : Object {
    Ref<TYRank> rank;
};
using Item = Ref<Ranked>;
const TYRankGetter<Item> getRank = [](const Item& i) { return i->rank; };
const TYRankSetter<Item> setRank = [](const Item& i, Ref<TYRank> r) { i->rank = std::move(r); };

std::vector<Item> sortedByRank(std::vector<Item> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a->rank->compareToRank(b->rank.get()) < 0; });
    return items;
}

TEST(TYRankMovers, MovingToAnIndexPlacesObjectsThereInOrder)
{
    std::vector<Item> items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(make<Ranked>());
        items.back()->rank = TYRank::newRankWithInt32(i * 10);
    }
    // Into an empty array: the empty rank.
    Item lone = make<Ranked>();
    TYMoveObjectsToIndexInArraySortedByRank<Item>({}, {lone}, 0, getRank, setRank);
    EXPECT_EQ(lone->rank->length(), 0u);
    // The whole array onto itself: nothing changes.
    const Ref<TYRank> before = items[3]->rank;
    TYMoveObjectsToIndexInArraySortedByRank<Item>(items, items, 2, getRank, setRank);
    EXPECT_EQ(items[3]->rank.get(), before.get());
    // Items 4 and 1 to index 0, then items 0 and 5 between 2 and 3.
    TYMoveObjectsToIndexInArraySortedByRank<Item>(items, {items[4], items[1]}, 0, getRank, setRank);
    std::vector<Item> order = sortedByRank(items);
    EXPECT_EQ(order[0], items[4]);
    EXPECT_EQ(order[1], items[1]);
    TYMoveObjectsToIndexInArraySortedByRank<Item>(order, {items[0], items[5]}, 4, getRank, setRank);
    const std::vector<Item> expected{items[4], items[1], items[2], items[0], items[5], items[3]};
    EXPECT_EQ(sortedByRank(items), expected);
}

TEST(TYRankMovers, MarkersAndNearestRanks)
{
    std::vector<Item> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(make<Ranked>());
        items.back()->rank = TYRank::newRankWithInt32(i * 10);
    }
    EXPECT_EQ(TYObjectWithMinimumRank(items, getRank), items[0]);
    EXPECT_EQ(TYObjectWithMaximumRank(items, getRank), items[3]);
    Ref<TYRank> above = TYNextRankInDirection(items, getRank, *items[1]->rank, nullptr, -1, false);
    EXPECT_TRUE(above->isEqualToRank(items[2]->rank.get()));
    // After the last marker: ranks after the marker's, in order.
    Item x = make<Ranked>(), y = make<Ranked>();
    TYMoveObjectsAfterMarker<Item>({x, y}, items, items[3], getRank, setRank);
    EXPECT_EQ(items[3]->rank->compareToRank(x->rank.get()), -1);
    EXPECT_EQ(x->rank->compareToRank(y->rank.get()), -1);
    // Before no marker: at the start.
    Item z = make<Ranked>();
    TYMoveObjectsBeforeMarker<Item>({z}, items, Item(), getRank, setRank);
    EXPECT_EQ(z->rank->compareToRank(items[0]->rank.get()), -1);
    // Before a middle marker: between its lower neighbour and it.
    Item w = make<Ranked>();
    TYMoveObjectsBeforeMarker<Item>({w}, items, items[2], getRank, setRank);
    EXPECT_EQ(items[1]->rank->compareToRank(w->rank.get()), -1);
    EXPECT_EQ(w->rank->compareToRank(items[2]->rank.get()), -1);
}

} // namespace
} // namespace zk
