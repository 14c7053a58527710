#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/SortedRanges.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace zk;

namespace {

using Ranges = SortedRanges<int, int>;

// The ranges as "start-end:{values}" texts, values sorted.
std::string layout(const Ranges& r)
{
    std::string s;
    for (const auto& range : r.ranges()) {
        std::set<int> values(range.contents.begin(), range.contents.end());
        s += std::to_string(range.start) + "-" + std::to_string(range.end) + ":{";
        for (int v : values)
            s += (s.back() == '{' ? "" : ",") + std::to_string(v);
        s += "} ";
    }
    return s;
}

} // namespace

TEST(SortedInsertionIndex, IsTheLowerBound)
{
    const std::vector<int> empty;
    EXPECT_EQ(sortedInsertionIndex(empty, 3), 0);
    const std::vector<int> a{1, 3, 3, 3, 7};
    const std::pair<int, int64_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 4}, {7, 4}, {8, 5}};
    for (auto [key, index] : cases)
        EXPECT_EQ(sortedInsertionIndex(a, key), index) << "key " << key;
}

TEST(SortedRanges, InsertSplitsOnlyWhereBoundariesAreMissing)
{
    Ranges r(0, 100);
    EXPECT_EQ(layout(r), "0-100:{} ");
    EXPECT_EQ(r.startIndex(50), 0);

    r.insert(1, 10, 30);
    EXPECT_EQ(layout(r), "0-10:{} 10-30:{1} 30-100:{} ");
    r.insert(2, 20, 40);
    EXPECT_EQ(layout(r), "0-10:{} 10-20:{1} 20-30:{1,2} 30-40:{2} 40-100:{} ");
    // Start and end on existing boundaries: no new split.
    r.insert(3, 10, 40);
    EXPECT_EQ(layout(r), "0-10:{} 10-20:{1,3} 20-30:{1,2,3} 30-40:{2,3} 40-100:{} ");

    r.remove(3, 10);
    r.remove(1, 10);
    EXPECT_EQ(layout(r), "0-20:{} 20-40:{2} 40-100:{} ");
    r.remove(2, 20);
    EXPECT_EQ(layout(r), "0-100:{} ");
}

TEST(SortedRanges, EdgesOfTheDomain)
{
    Ranges r(0, 100);
    r.insert(1, 10, 100);  // the last range keeps nothing
    EXPECT_EQ(layout(r), "0-10:{} 10-100:{} ");
    r.insert(2, 50, 50);  // an empty insertion only splits at its start
    EXPECT_EQ(layout(r), "0-10:{} 10-50:{} 50-100:{} ");

    Ranges q(0, 100);
    q.insert(1, 10, 20);
    q.remove(1, 0);  // at or before minimum: ignored
    q.remove(1, -5);
    EXPECT_EQ(layout(q), "0-10:{} 10-20:{1} 20-100:{} ");

    EXPECT_EQ(q.startIndex(-3), 0);
    EXPECT_EQ(q.startIndex(10), 1);  // a range's own start
    EXPECT_EQ(q.startIndex(19), 1);
    EXPECT_EQ(q.startIndex(100), 2);
    EXPECT_EQ(q.startIndex(1000), 2);

    EXPECT_TRUE(q.indexRange(20, 20).empty());
    EXPECT_TRUE(q.indexRange(30, 20).empty());
    const auto run = q.indexRange(-5, 20);  // the range starting at 20 is excluded
    EXPECT_EQ(run.startIndex(), 0);
    EXPECT_EQ(run.endIndex(), 2);
    EXPECT_EQ(run[1].start, 10);
}

TEST(SortedRanges, RangesCompareByBoundsOnly)
{
    using Range = NonOverlappingRange<int, int>;
    const Range a{1, 5, {1}};
    const Range b{1, 5, {2, 3}};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(a < (Range{2, 3, {}}));
    EXPECT_EQ(b.debugDescription(), "[1-5: [2, 3]]");
}

TEST(SortedRanges, CopiesAndEnumeratorsDoNotSeeLaterChanges)
{
    SortedRanges<DateTime, int> r(DateTime::distantPast, DateTime::distantFuture);
    r.insert(7, DateTime(10, 0), DateTime(12, 3600));
    const auto copy = r;
    const auto e = r.enumerator(DateTime(11, 0));
    r.insert(8, DateTime(11, 0), DateTime(11, 60));
    EXPECT_EQ(copy.count(), 3);
    EXPECT_EQ(e.r().count(), 3);
    EXPECT_EQ(e.index(), 1);
    EXPECT_EQ(e.current().start, DateTime(10, 0));
    EXPECT_EQ(r.count(), 5);
    EXPECT_EQ(copy.debugDescription(), "[[-730000@00:00:00-10@00:00:00: []], [10@00:00:00-12@01:00:00: [7]], "
                                       "[12@01:00:00-730000@00:00:00: []]]");
}

// Random insertions and removals against a per-point map of value sets.
TEST(SortedRanges, AgreesWithNaiveIntervalMap)
{
    constexpr int maximum = 60;
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        Ranges r(0, maximum);
        std::vector<std::set<int>> naive(maximum);
        std::map<int, std::pair<int, int>> present;  // value -> (start, end)
        for (int step = 0; step < 30; ++step) {
            const int v = static_cast<int>(random() % 8);
            if (auto it = present.find(v); it != present.end()) {
                r.remove(v, it->second.first);
                for (int x = it->second.first; x < it->second.second; ++x)
                    naive[static_cast<size_t>(x)].erase(v);
                present.erase(it);
            } else {
                const int s = 1 + static_cast<int>(random() % (maximum - 2));
                const int e = s + 1 + static_cast<int>(random() % static_cast<unsigned>(maximum - 1 - s));
                r.insert(v, s, e);
                for (int x = s; x < e; ++x)
                    naive[static_cast<size_t>(x)].insert(v);
                present[v] = {s, e};
            }

            const auto& ranges = r.ranges();
            ASSERT_EQ(ranges.front().start, 0);
            ASSERT_EQ(ranges.back().end, maximum);
            ASSERT_TRUE(ranges.front().contents.empty());
            ASSERT_TRUE(ranges.back().contents.empty());
            for (size_t i = 0; i < ranges.size(); ++i) {
                ASSERT_LT(ranges[i].start, ranges[i].end) << layout(r);
                if (i > 0) {
                    ASSERT_EQ(ranges[i - 1].end, ranges[i].start) << layout(r);
                }
            }
            for (int x = 0; x < maximum; ++x) {
                const auto& range = ranges[static_cast<size_t>(r.startIndex(x))];
                ASSERT_TRUE(range.start <= x && x < range.end) << "point " << x << " in " << layout(r);
                ASSERT_EQ(std::set<int>(range.contents.begin(), range.contents.end()), naive[static_cast<size_t>(x)])
                    << "point " << x << " in " << layout(r);
            }
            const int a = static_cast<int>(random() % maximum);
            const int b = static_cast<int>(random() % maximum);
            const auto run = r.indexRange(a, b);
            for (int64_t i = 0; i < r.count(); ++i) {
                const auto& range = ranges[static_cast<size_t>(i)];
                const bool overlaps = a < b && range.start < b && a < range.end;
                ASSERT_EQ(overlaps, i >= run.startIndex() && i < run.endIndex()) << a << "-" << b << " " << layout(r);
            }
        }
    }
}
