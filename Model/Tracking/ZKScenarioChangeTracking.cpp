#include "Model/Plan/ZKScenario.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"

#include <algorithm>

namespace zk {

void ZKScenario::changeTrackingMarkAsUserName(std::optional<std::string> userName)
{
    if (!isLoading()) {
        // Sets are dated after everything already in history, so that a
        // clock set back cannot put new changes before older ones.
        const std::optional<SystemDate> previous = latestChangesDate();
        SystemDate date = SystemDate::now();
        if (previous && !(*previous < date))
            date = previous->dateByAddingTimeInterval(0.1);
        metadataDifferenceEngine_->objectDidChange(*this);
        for (ZKDifferenceEngine* engine :
             {metadataDifferenceEngine_.get(), resourceDifferenceEngine_.get(), taskDifferenceEngine_.get()})
            if (engine)
                engine->saveCurrentChanges(date);
    }
    VDChangeSet::setCurrentUserName(std::move(userName));
}

std::optional<std::string> ZKScenario::currentChangeTrackingUserName()
{
    return VDChangeSet::currentUserName();
}

void ZKScenario::forgetResolvedChangeHistory()
{
    for (ZKDifferenceEngine* engine :
         {taskDifferenceEngine_.get(), resourceDifferenceEngine_.get(), metadataDifferenceEngine_.get()})
        if (engine)
            engine->forgetResolvedHistoryBeforeDate(std::nullopt);
}

} // namespace zk

namespace zk {

namespace {

const char* const kTaskKeys = "taskUserDataKeyString";
const char* const kResourceKeys = "resourceUserDataKeyString";
const char* const kProjectKeys = "projectUserDataKeyString";

Value boolValue(bool b)
{
    return Value(b);
}

} // namespace

void ZKScenario::setIsTrackingChanges(bool tracking)
{
    if (tracking == isTrackingChanges_)
        return;
    changeTrackingMark();
    isTrackingChanges_ = tracking;
}

Value ZKScenario::attributeValueForUserDataKeys(const std::vector<std::string>& keys)
{
    ValueArray array;
    for (const std::string& key : keys)
        array.push_back(Value(key));
    return Value(ValueDictionary{{"k", Value(std::move(array))}});
}

std::vector<std::string> ZKScenario::userDataKeysFromAttributeValue(const Value& value)
{
    std::vector<std::string> keys;
    if (value.isString()) {
        const std::string& text = value.stringValue();
        for (size_t start = 0; !text.empty() && start <= text.size();) {
            const size_t bar = text.find('|', start);
            keys.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return keys;
    }
    if (!value.isDictionary())
        return keys;
    const Value& list = value["k"];
    if (list.isArray())
        for (const Value& key : list.arrayValue())
            if (key.isString())
                keys.push_back(key.stringValue());
    return keys;
}

void ZKScenario::setUserDataAttributeValue(const Value& value, const std::type_info& forClass)
{
    ZKProject* p = project();
    if (!p)
        return;
    const std::vector<std::string>* live = forClass == typeid(ZKTask)       ? &p->taskUserDataKeys()
                                           : forClass == typeid(ZKResource) ? &p->resourceUserDataKeys()
                                           : forClass == typeid(ZKProject)  ? &p->projectUserDataKeys()
                                                                            : nullptr;
    if (!live)
        return;
    const std::vector<std::string> wanted = userDataKeysFromAttributeValue(value);
    size_t i = 0, j = 0;
    // The live list shrinks as keys are removed: read it afresh each time.
    // A key the project keeps is stepped over, so that the walk ends.
    auto remove = [&] {
        const size_t count = live->size();
        const std::string key = (*live)[j];
        p->changeUserInfoKeyFrom(key, std::nullopt, forClass);
        if (live->size() >= count)
            ++j;
    };
    while (i < wanted.size() && j < live->size()) {
        if ((*live)[j] == wanted[i]) {
            ++i;
            ++j;
        } else {
            remove();
        }
    }
    while (j < live->size())
        remove();
    for (; i < wanted.size(); ++i)
        p->changeUserInfoKeyFrom(std::nullopt, wanted[i], forClass);
}

Value ZKScenario::baselineInfo() const
{
    ValueArray info;
    if (ZKProject* p = project()) {
        const auto& placeholders = p->scenarioPlaceholders();
        for (size_t i = 1; i < placeholders.size(); ++i)
            info.push_back(Value(ValueDictionary{{"uuid", Value(placeholders[i]->scenarioUUID())},
                                                 {"name", Value(placeholders[i]->name())}}));
    }
    return Value(ValueDictionary{{"info", Value(std::move(info))}});
}

ValueDictionary ZKScenario::attributesSnapshot() const
{
    ValueDictionary snapshot;
    snapshot.insert_or_assign("scheduleGranularity", Value(int64_t(scheduleGranularity())));
    if (!hasGenericDates())
        if (Ref<ZKDateTime> date = fixedDate())
            snapshot.insert_or_assign("fixedDate", Value(date->nsDate()));
    snapshot.insert_or_assign("hasFixedEndDate", boolValue(hasFixedEndDate()));
    ZKProject* p = project();
    if (!p)
        return snapshot;
    snapshot.insert_or_assign(kTaskKeys, attributeValueForUserDataKeys(p->taskUserDataKeys()));
    snapshot.insert_or_assign(kResourceKeys, attributeValueForUserDataKeys(p->resourceUserDataKeys()));
    snapshot.insert_or_assign(kProjectKeys, attributeValueForUserDataKeys(p->projectUserDataKeys()));
    snapshot.insert_or_assign("flatNumbering", boolValue(p->useFlatNumbering()));
    snapshot.insert_or_assign("slackLimit", Value(p->criticalPathSlackLimit()));
    if (!p->title().empty())
        snapshot.insert_or_assign("projectTitle", Value(p->title()));
    snapshot.insert_or_assign("baselineInfo", baselineInfo());
    snapshot.insert_or_assign("subscribeToAllocations", boolValue(p->subscribeToAllocations()));
    snapshot.insert_or_assign("publishAllocations", boolValue(p->publishAllocations()));
    snapshot.insert_or_assign("autoLevelResources", boolValue(p->autoLevelResources()));
    snapshot.insert_or_assign("levelConstrainsCompletionDate", boolValue(p->levelConstrainsCompletionDate()));
    snapshot.insert_or_assign("minimumSplitDuration", Value(p->minimumSplitDuration()));
    return snapshot;
}

void ZKScenario::applyDifferenceAttribute(const Value& value, const std::string& forKey)
{
    ZKProject* p = project();
    if (forKey == "scheduleGranularity") {
        if (value.isNumber())
            setScheduleGranularity(unsigned(value.integerValue()));
    } else if (forKey == "fixedDate") {
        setFixedDate(value.isDate() ? make<ZKDateTime>(value.dateValue()) : nullptr);
    } else if (forKey == "hasFixedEndDate") {
        setHasFixedEndDate(value.boolValue());
    } else if (forKey == kTaskKeys) {
        setUserDataAttributeValue(value, typeid(ZKTask));
    } else if (forKey == kResourceKeys) {
        setUserDataAttributeValue(value, typeid(ZKResource));
    } else if (forKey == kProjectKeys) {
        setUserDataAttributeValue(value, typeid(ZKProject));
    } else if (!p) {
        return;
    } else if (forKey == "projectTitle") {
        p->setTitle(value.isString() ? value.stringValue() : std::string());
    } else if (forKey == "flatNumbering") {
        p->setUseFlatNumbering(value.boolValue());
    } else if (forKey == "slackLimit") {
        p->setCriticalPathSlackLimit(value.doubleValue());
    } else if (forKey == "subscribeToAllocations") {
        p->setSubscribeToAllocations(value.boolValue());
    } else if (forKey == "publishAllocations") {
        p->setPublishAllocations(value.boolValue());
    } else if (forKey == "autoLevelResources") {
        p->setAutoLevelResources(value.boolValue());
    } else if (forKey == "levelConstrainsCompletionDate") {
        p->setLevelConstrainsCompletionDate(value.boolValue());
    } else if (forKey == "minimumSplitDuration") {
        p->setMinimumSplitDuration(value.doubleValue());
    }
}

// User-data keys exist before their values are set, and the anchoring is
// set before the anchor date.
std::vector<std::string> ZKScenario::orderChangedAttributes(std::vector<std::string> keys, const ValueDictionary&,
                                                            const ValueDictionary&) const
{
    for (const char* first : {"hasFixedEndDate", "namedStyleProps", kProjectKeys}) {
        auto it = std::find(keys.begin(), keys.end(), first);
        if (it != keys.end())
            std::rotate(keys.begin(), it, it + 1);
    }
    return keys;
}

bool ZKScenario::automaticallyResolve(Value* out, const Value& attributeValue, const Value& andValue,
                                      std::string_view forKey)
{
    if (forKey == kTaskKeys || forKey == kResourceKeys || forKey == kProjectKeys) {
        std::vector<std::string> keys = userDataKeysFromAttributeValue(attributeValue);
        for (const std::string& key : userDataKeysFromAttributeValue(andValue))
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        if (out)
            *out = attributeValueForUserDataKeys(keys);
        return true;
    }
    if (forKey == "baselineInfo") {
        auto entries = [](const Value& v) {
            return v.isDictionary() && v["info"].isArray() ? v["info"].arrayValue() : ValueArray();
        };
        ValueArray merged = entries(attributeValue);
        for (const Value& entry : entries(andValue)) {
            const Value& uuid = entry.isDictionary() ? entry["uuid"] : entry;
            if (std::none_of(merged.begin(), merged.end(),
                             [&](const Value& e) { return e.isDictionary() && e["uuid"] == uuid; }))
                merged.push_back(entry);
        }
        if (out)
            *out = Value(ValueDictionary{{"info", Value(std::move(merged))}});
        return true;
    }
    return false;
}

} // namespace zk
