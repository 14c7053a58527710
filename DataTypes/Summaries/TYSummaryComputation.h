#pragma once
// One summary over one model key path, registered with a tree controller
// under a key "$summary_TYSummaryComputation_<path with _ for .>_<index>".
// Immutable.

#include "DataTypes/Summaries/TYSummary.h"

#include <string>

namespace zk {

class TYSummaryComputation : public Object {
public:
    TYSummaryComputation(Ref<TYSummary> summary, std::string modelKeyPath, uint64_t summaryIndex);

    TYSummary& summary() const { return *summary_; }
    const std::string& modelKeyPath() const { return modelKeyPath_; }
    const std::string& key() const { return key_; }

private:
    Ref<TYSummary> summary_;
    std::string modelKeyPath_;
    std::string key_;
};

// Whether the key names a summary: it begins with "$summary".
bool TYIsSummaryKey(std::string_view key);

} // namespace zk
