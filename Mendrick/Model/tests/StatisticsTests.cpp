// A milestone's statistics: the stored ones of a period (kept for the last
// start asked) and the current counts per statistic type.
#include "MendrickFixture.h"
#include "PostgresCluster.h"

#include "Mendrick/Model/MDKDateExtensions.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/VSSQL.h"

namespace zk::testing {
namespace {

using MendrickStatistics = MendrickTest;

TEST_F(MendrickStatistics, StoredStatsOfADayAreKeptAndCurrentOnesCountTheBugs)
{
    const Value openType(VSGenerateUniqueId()), closedType(VSGenerateUniqueId());
    const SystemDate now = SystemDate::now();
    Error error;
    ASSERT_TRUE(admin().execute("INSERT INTO STATISTIC_TYPE (OID, NAME, ORDINAL, SEARCH_TERMS) VALUES "
                                "($1, 'Open bugs', 1, '{ closed = (\"0\"); }'), ($2, 'Closed bugs', 2, "
                                "'{ closed = (\"1\"); milestone = (\"X''00''\"); }')",
                                {openType, closedType}, &error))
        << error.localizedDescription;
    auto session = makeSession(PostgresCluster::appPassword(), true);
    session->autoLogin();
    auto milestone = session->projectNamed("Zarvik")->milestoneNamed("2.0");
    ASSERT_TRUE(milestone);
    ASSERT_TRUE(admin().execute("INSERT INTO STATISTIC (OID, DATE_RECORD_ADDED, OID_REFERENCE, OID_STATISTIC_TYPE, VALUE) "
                                "VALUES ($1, $2, $3, $4, 7), ($5, $6, $3, $4, 9), ($7, $2, $3, $8, 3)",
                                {Value(VSGenerateUniqueId()), Value(now.dateByAddingTimeInterval(-60)), milestone->oid(),
                                 openType, Value(VSGenerateUniqueId()), Value(now.dateByAddingTimeInterval(-3 * 86400)),
                                 Value(VSGenerateUniqueId()), closedType},
                                &error))
        << error.localizedDescription;

    std::optional<MDKMilestone::StatsByType> today;
    milestone->fetchMilestoneStatsForDate(now, [&](const auto& stats) { today = stats; });
    ASSERT_TRUE(today && today->size() == 2);
    ASSERT_EQ((*today)[VSDescription(openType)].size(), 1u) << "the older statistic lies outside the day";
    EXPECT_EQ((*today)[VSDescription(openType)].front()->value(), 7u);
    EXPECT_EQ((*today)[VSDescription(closedType)].front()->statType()->name(), "Closed bugs");

    // The same start again answers the kept result without reading.
    ASSERT_TRUE(admin().execute("DELETE FROM STATISTIC", {}, &error));
    std::optional<MDKMilestone::StatsByType> again;
    milestone->fetchMilestoneStatsFromDate(MDKDate::beginningOfDay(now), now.dateByAddingTimeInterval(86400 * 30),
                                           [&](const auto& stats) { again = stats; });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 2u);

    std::optional<MDKMilestone::StatsByType> current;
    milestone->createCurrentMilestoneStatsWithCompletionBlock([&](const auto& stats) { current = stats; });
    ASSERT_TRUE(current && current->size() == 2);
    const uint64_t open = (*current)[VSDescription(openType)].front()->value();
    const uint64_t closed = (*current)[VSDescription(closedType)].front()->value();
    EXPECT_EQ(open + closed, 600u) << "the type's own milestone entry is replaced by this milestone";
    EXPECT_GT(open, 0u);
    EXPECT_EQ((*current)[VSDescription(openType)].front()->referenceOid(), milestone->oid());
}

} // namespace
} // namespace zk::testing
