#pragma once
// The process-wide registry of publish and subscribe action types. Each
// entry names a class and holds the factory that makes its actions; actions
// are rebuilt from stored property lists only through it, so a document can
// never make the program run code that was not registered here. Entries are
// added at start-up and never removed; listings are sorted by category, then
// title.
//
// Main thread only: the registry has no lock.

#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace zk {

class ZKPublishSubscribeActionType : public Object {
public:
    using Factory = std::function<Ref<ZKPublishSubscribeAction>()>;

    ZKPublishSubscribeActionType(std::string title, std::string category, bool singleton, bool allowNewActions,
                                 std::string className, std::string bundle, Factory factory);

    const std::string& className() const { return className_; }
    // The bundle that declared the type; "" for linked-in classes.
    const std::string& bundle() const { return bundle_; }
    const std::string& title() const { return title_; }
    const std::string& category() const { return category_; }
    bool singleton() const { return singleton_; }
    bool allowNewActions() const { return allowNewActions_; }

    // Whether the entry's class can be made here.
    bool hasActionClass() const { return bool(factory_); }
    // A new action of the type (plain construction), or none when its class
    // cannot be made.
    Ref<ZKPublishSubscribeAction> newAction() const;
    // By category, then title.
    bool compare(const ZKPublishSubscribeActionType& other) const;

    // --- The registry
    static void registerPublishActionTypeName(std::string title, std::string category, bool singleton,
                                              bool allowNewActions, std::string className, std::string bundle,
                                              Factory factory = {});
    // Registers a class with its own answers (T::typeTitle() ...).
    template <class T>
        requires std::derived_from<T, ZKPublishSubscribeAction>
    static void registerPublishActionType()
    {
        registerPublishActionTypeName(T::typeTitle(), T::typeCategory(), T::typeSingleton(), T::allowNewActions(),
                                      make<T>()->className(), {}, [] { return Ref<ZKPublishSubscribeAction>(make<T>()); });
    }
    // A registration declared by a bundle: "title", "category", "singleton"
    // from the description; new actions always allowed. A bundle's classes
    // are not loaded here, so such an entry makes no actions until a
    // factory for its class is registered too.
    static void registerItemName(std::string itemName, std::string bundle, const ValueDictionary& description);
    // The registered types, sorted.
    static const std::vector<Ref<ZKPublishSubscribeActionType>>& publishActionTypes();
    // The first registered type of that class name, in registration order.
    static Ref<ZKPublishSubscribeActionType> typeForClassName(const std::string& className);

    // Empties the registry; for tests that register types of their own.
    static void resetRegistryForTesting();

private:
    std::string title_;
    std::string category_;
    bool singleton_;
    bool allowNewActions_;
    std::string className_;
    std::string bundle_;
    Factory factory_;
};

} // namespace zk
