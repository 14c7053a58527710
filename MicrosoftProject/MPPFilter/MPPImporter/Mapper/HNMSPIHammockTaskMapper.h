#pragma once
// Links a hammock task to the two marker tasks that bound it, once the
// start marker, the end marker and the hammock are all known: the hammock
// depends on its start marker (default kind) and on its end marker from
// start to finish. Then it starts afresh for the next hammock; a marker that
// arrives twice replaces the earlier one.
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <optional>
#include <string>

namespace zk {

class HNMSPIHammockTaskMapper {
public:
    void addPreHammockTaskWithName(const std::string& taskId);
    void addPostHammockTaskWithName(const std::string& taskId);
    void addHammockTask(const Ref<HNMSPCXMLElement>& task);
    void processHammockLinks();

private:
    std::optional<std::string> preHammockTaskID_;
    std::optional<std::string> postHammockTaskID_;
    Ref<HNMSPCXMLElement> hammockTask_;
};

} // namespace zk
