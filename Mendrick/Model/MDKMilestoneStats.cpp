// A milestone's statistics: the stored ones of a period, kept for the last
// start asked, and the current counts of its bugs per statistic type.
#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKDateExtensions.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"

#include <algorithm>
#include <memory>

namespace zk {

Ref<MDKStatType> MDKStat::statType() const
{
    MDKServer* server = MDKServer::sharedServerIfAny();
    return server ? server->statTypeForOid(statTypeOid()) : nullptr;
}

void MDKStat::setStatType(const Ref<MDKStatType>& type) { setStatTypeOid(type ? type->oid() : Value()); }

MDKMilestone::~MDKMilestone() = default;

void MDKMilestone::fetchMilestoneStatsFromDate(SystemDate start, SystemDate end, StatsCompletion completion)
{
    if (cachedStatsStart_ == start) {
        if (completion)
            completion(cachedStats_);
        return;
    }
    MDKServer* server = MDKServer::sharedServerIfAny();
    if (!server) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto found = std::make_shared<StatsByType>();
    Ref<MDKMilestone> self(this);
    server->fetchStatsForReferenceOid(
        oid(), start, end,
        [found](MDKStat& stat) { (*found)[VSDescription(stat.statTypeOid())].push_back(Ref<MDKStat>(&stat)); },
        [self, found, start, completion] {
            self->cachedStatsStart_ = start;
            self->cachedStats_ = std::move(*found);
            if (completion)
                completion(self->cachedStats_);
        });
}

void MDKMilestone::fetchMilestoneStatsForDate(SystemDate date, StatsCompletion completion)
{
    fetchMilestoneStatsFromDate(MDKDate::beginningOfDay(date), MDKDate::beginningOfNextDay(date), std::move(completion));
}

void MDKMilestone::createCurrentMilestoneStatsWithCompletionBlock(std::function<void(const StatsByType&)> completion)
{
    MDKServer* server = MDKServer::sharedServerIfAny();
    if (!server)
        return;
    std::vector<Ref<MDKStatType>> types = server->allStatTypes();
    std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    // With no types there is nothing to count and no completion.
    StatsByType stats;
    for (const Ref<MDKStatType>& type : types) {
        ValueDictionary terms = type->searchTerms();
        terms[MDKMilestoneKey] = Value(ValueArray{searchForValue()});
        Error error;
        const std::vector<Ref<MDKBug>> bugs = MDKCollection::fetchBugsMatchingSearchTerms(terms, &error);
        if (error.isSet())
            return;  // a search that does not answer leaves the counts unfinished
        auto stat = make<MDKStat>();
        stat->setStatType(type);
        stat->setValue(bugs.size());
        stat->setReferenceOid(oid());
        stats[VSDescription(type->oid())].push_back(stat);
    }
    if (!types.empty() && completion)
        completion(stats);
}

} // namespace zk
