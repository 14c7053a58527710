#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Platform/Foundation/MainThread.h"

#include <algorithm>

namespace zk {

namespace {

struct Registry {
    std::vector<Ref<ZKPublishSubscribeActionType>> types;
    bool sorted = true;
};

// Main thread only (registration at start-up, look-ups while reading).
Registry& actionTypeRegistry()
{
    static Registry* shared = new Registry;
    return *shared;
}

} // namespace

ZKPublishSubscribeActionType::ZKPublishSubscribeActionType(std::string title, std::string category, bool singleton,
                                                           bool allowNewActions, std::string className,
                                                           std::string bundle, Factory factory)
    : title_(std::move(title))
    , category_(std::move(category))
    , singleton_(singleton)
    , allowNewActions_(allowNewActions)
    , className_(std::move(className))
    , bundle_(std::move(bundle))
    , factory_(std::move(factory))
{
}

Ref<ZKPublishSubscribeAction> ZKPublishSubscribeActionType::newAction() const
{
    return factory_ ? factory_() : nullptr;
}

bool ZKPublishSubscribeActionType::compare(const ZKPublishSubscribeActionType& other) const
{
    if (category_ != other.category_)
        return category_ < other.category_;
    return title_ < other.title_;
}

void ZKPublishSubscribeActionType::registerPublishActionTypeName(std::string title, std::string category,
                                                                 bool singleton, bool allowNewActions,
                                                                 std::string className, std::string bundle,
                                                                 Factory factory)
{
    ZK_CHECK_MAIN_THREAD("ZKPublishSubscribeActionType::registerPublishActionTypeName");
    Registry& r = actionTypeRegistry();
    r.types.push_back(make<ZKPublishSubscribeActionType>(std::move(title), std::move(category), singleton,
                                                         allowNewActions, std::move(className), std::move(bundle),
                                                         std::move(factory)));
    r.sorted = false;
}

void ZKPublishSubscribeActionType::registerItemName(std::string itemName, std::string bundle,
                                                    const ValueDictionary& description)
{
    auto text = [&](const char* key) {
        auto it = description.find(key);
        return it != description.end() && it->second.isString() ? it->second.stringValue() : std::string();
    };
    auto singleton = description.find("singleton");
    bool isSingleton = false;
    if (singleton != description.end()) {
        const Value& v = singleton->second;
        if (v.isNumber())
            isSingleton = v.boolValue();
        else if (v.isString())
            isSingleton = !v.stringValue().empty() && std::string("tTyY123456789").find(v.stringValue()[0]) !=
                                                          std::string::npos;
    }
    registerPublishActionTypeName(text("title"), text("category"), isSingleton, true, std::move(itemName),
                                  std::move(bundle));
}

const std::vector<Ref<ZKPublishSubscribeActionType>>& ZKPublishSubscribeActionType::publishActionTypes()
{
    Registry& r = actionTypeRegistry();
    if (!r.sorted) {
        std::stable_sort(r.types.begin(), r.types.end(),
                         [](const auto& a, const auto& b) { return a->compare(*b); });
        r.sorted = true;
    }
    return r.types;
}

Ref<ZKPublishSubscribeActionType> ZKPublishSubscribeActionType::typeForClassName(const std::string& className)
{
    // The first entry of that name in the array as it stands (listings sort
    // it in place).
    for (const auto& type : actionTypeRegistry().types)
        if (type->className() == className)
            return type;
    return nullptr;
}

void ZKPublishSubscribeActionType::resetRegistryForTesting()
{
    actionTypeRegistry().types.clear();
    actionTypeRegistry().sorted = true;
}

} // namespace zk
