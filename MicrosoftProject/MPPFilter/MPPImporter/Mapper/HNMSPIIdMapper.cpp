#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIIdMapper.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIHammockTaskMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"

namespace zk {
namespace {

std::string identifier(std::string_view uid, const char* prefix, const char* kind)
{
    if (uid.empty())
        return {};
    mspiAssert(uid.front() != '-', std::string("Invalid format of MSPDI ") + kind +
                                       " ID (can not be negative number): " + std::string(uid));
    return prefix + std::string(uid);
}

} // namespace

std::string HNMSPIIdMapper::taskIdFromMspdiUID(std::string_view uid) const
{
    return identifier(uid, "t", "Task");
}

std::string HNMSPIIdMapper::resourceIdFromMspdiUID(std::string_view uid) const
{
    return identifier(uid, "r", "Resource");
}

void HNMSPIHammockTaskMapper::addPreHammockTaskWithName(const std::string& taskId)
{
    preHammockTaskID_ = taskId;
    processHammockLinks();
}

void HNMSPIHammockTaskMapper::addPostHammockTaskWithName(const std::string& taskId)
{
    postHammockTaskID_ = taskId;
    processHammockLinks();
}

void HNMSPIHammockTaskMapper::addHammockTask(const Ref<HNMSPCXMLElement>& task)
{
    hammockTask_ = task;
    processHammockLinks();
}

void HNMSPIHammockTaskMapper::processHammockLinks()
{
    if (!preHammockTaskID_ || !postHammockTaskID_ || !hammockTask_)
        return;
    Ref<HNMSPCXMLElement> start = HNMSPCXMLNode::elementWithName("prerequisite-task");
    start->setAttributeWithName("idref", *preHammockTaskID_);
    mspiInsertTaskChild(*hammockTask_, start);
    Ref<HNMSPCXMLElement> end = HNMSPCXMLNode::elementWithName("prerequisite-task");
    end->setAttributeWithName("idref", *postHammockTaskID_);
    end->setAttributeWithName("kind", std::string_view("SF"));
    mspiInsertTaskChild(*hammockTask_, end);
    preHammockTaskID_.reset();
    postHammockTaskID_.reset();
    hammockTask_ = nullptr;
}

} // namespace zk
