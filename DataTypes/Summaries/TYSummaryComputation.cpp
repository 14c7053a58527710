#include "DataTypes/Summaries/TYSummaryComputation.h"

#include <algorithm>

namespace zk {

TYSummaryComputation::TYSummaryComputation(Ref<TYSummary> summary, std::string modelKeyPath, uint64_t summaryIndex)
    : summary_(std::move(summary)), modelKeyPath_(std::move(modelKeyPath))
{
    std::string path = modelKeyPath_;
    std::replace(path.begin(), path.end(), '.', '_');
    key_ = "$summary_TYSummaryComputation_" + path + "_" + std::to_string(summaryIndex);
}

bool TYIsSummaryKey(std::string_view key)
{
    return key.substr(0, 8) == "$summary";
}

} // namespace zk
