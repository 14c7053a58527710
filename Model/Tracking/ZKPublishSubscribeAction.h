#pragma once
// Publish and subscribe actions: things that copy the plan somewhere
// (publish), bring something into it (subscribe, shown as refreshing), or
// both. The project keeps them in order and runs them one after another;
// each is stored as a property list keyed by its class name and rebuilt
// from it through the process-wide registry of action types
// (ZKPublishSubscribeActionType.h).
//
// Concrete actions derive from ZKPublishSubscribeAction, answer their class
// name, and register their type at start-up. A stored action of a class
// that is not registered becomes a ZKPlaceholderPublishSubscribeAction that
// keeps its property list unchanged; nothing is ever run from a document
// unless its class is registered.
//
// Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyleListener.h"

#include <concepts>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKFilter;
class ZKProject;
class ZKPublishSubscribeAction;

inline constexpr const char* ZKPublishSubscribeActionErrorDomain = "ZKPublishSubscribeActionErrorDomain";
// User-info keys of the errors: the failure reason shown to the user, the
// failing action (its uuid), and the error an error replaces.
inline constexpr const char* ZKPublishSubscribeActionError_ActionKey = "ZKPublishAction";
inline constexpr const char* ZKFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* ZKUnderlyingErrorDomainKey = "NSUnderlyingErrorDomain";
inline constexpr const char* ZKUnderlyingErrorCodeKey = "NSUnderlyingErrorCode";
inline constexpr const char* ZKUnderlyingErrorDescriptionKey = "NSUnderlyingErrorDescription";

enum ZKPublishSubscribeActionErrorCode : long {
    ZKPublishActionExceptionError = 0,
    ZKPublishActionAccountRefusedError = 2,
    ZKPublishActionNotConfiguredError = 3,
    ZKPublishActionServerVersionChangedError = 4,
    ZKPublishActionFailedToAuthenticateError = 6,
    ZKPublishActionServerFileMissingError = 7,
    ZKPublishActionExportPathNotSetError = 9,
    ZKPublishActionDeprecatedError = 10,
    ZKPublishActionNoServerAccountError = 11,
    ZKPublishActionNoEtagError = 1001,
};

// Directions.
enum ZKPublishActionDirection : int32_t {
    ZKPublishDirection = 0,
    ZKSubscribeDirection = 1,
    ZKPublishAndSubscribeDirection = 2,
};

// Told by a running action; the project while an action runs.
class ZKPublishActionDelegate {
public:
    virtual void actionChangedEditControls(ZKPublishSubscribeAction& action) = 0;
    // Sent exactly once when the action has finished: none on success.
    virtual void actionCompletedWithError(ZKPublishSubscribeAction& action, const std::optional<Error>& error) = 0;
    virtual void cancelPendingActions() = 0;

protected:
    ~ZKPublishActionDelegate() = default;
};

class ZKPublishSubscribeAction : public Object {
public:
    ZKPublishSubscribeAction();
    ~ZKPublishSubscribeAction() override;

    // --- What a class registers itself with (ZKPublishSubscribeActionType).
    // Subclasses hide these with their own static members.
    static std::string typeTitle() { return "NOTITLE"; }
    static std::string typeCategory();
    static bool typeSingleton() { return false; }
    static bool allowNewActions() { return true; }

    // The name the action is stored under ("class"); each concrete class
    // answers its own.
    virtual std::string className() const { return "ZKPublishSubscribeAction"; }

    // --- Archive form
    // "uuid" (made first when none), "active" ("YES"/"NO"), "class" and,
    // when set, "last-updated". Subclasses add their keys to the base's.
    virtual ValueDictionary propertyList();
    // "active" is true only for exactly "YES"; "last-updated" takes a date.
    // No list at all leaves everything and makes the action active.
    virtual void setPropertyList(const std::optional<ValueDictionary>& propertyList);

    // --- Properties
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // Made (and kept) on first request when none is set.
    const std::string& uuid();
    ZKProject* project() const;
    void setProject(ZKProject* project);
    template <class T>
        requires std::derived_from<T, Object> && std::derived_from<T, ZKPublishActionDelegate>
    void setDelegate(T* delegate)
    {
        delegate_ = delegate ? WeakInterface<ZKPublishActionDelegate>(delegate) : WeakInterface<ZKPublishActionDelegate>();
    }
    void setDelegate(std::nullptr_t) { delegate_ = {}; }
    bool hasDelegate(const Object* object) const { return delegate_.refersTo(object); }
    // The delegate (kept alive by the answer) and its interface, or nulls.
    std::pair<Ref<Object>, ZKPublishActionDelegate*> delegate() const { return delegate_.lock(); }
    const std::optional<SystemDate>& lastUpdatedDate() const { return lastUpdatedDate_; }
    void setLastUpdatedDate(std::optional<SystemDate> date) { lastUpdatedDate_ = date; }
    const std::optional<Error>& lastError() const { return lastError_; }
    void setLastError(std::optional<Error> error) { lastError_ = std::move(error); }
    // Held for subclasses that publish a filtered part of the plan.
    const Ref<ZKFilter>& filter() const { return filter_; }
    void setFilter(Ref<ZKFilter> filter);
    const Ref<Object>& filterController() const { return filterController_; }
    void setFilterController(Ref<Object> controller) { filterController_ = std::move(controller); }

    // --- Behaviour that subclasses override
    virtual std::optional<SystemDate> lastSeenChangeDate() const { return std::nullopt; }
    virtual bool isFullyConfigured() const { return false; }
    virtual void cycle() {}
    virtual std::string title() const { return "NOTITLE"; }
    virtual int32_t actionDirection() const { return ZKPublishDirection; }
    virtual bool wantsNetChangeNotification() const { return false; }
    virtual bool isSubscribeToServerDocument() const { return false; }
    virtual bool isResolvable() const { return true; }
    virtual std::string briefDescription() const { return title(); }
    // Data kept beside the plan (package member "<uuid>.plist").
    virtual std::optional<Data> cachedData() const { return std::nullopt; }
    virtual void loadCachedData(const Data&) {}
    // Run the action; it reports its end through its delegate.
    virtual void performPublish() {}
    virtual void performUpdate() {}
    virtual void addedToProject() {}
    virtual void removeFromProject() { invalidateProject(); }
    void invalidateProject() { project_.reset(); }
    virtual void cancel() {}
    virtual void gibberize() {}

    // One line of status for the action's row, and its colour.
    std::string errorText() const;
    Ref<Color> errorTextColor() const;
    // By title.
    bool compare(const ZKPublishSubscribeAction& other) const { return title() < other.title(); }

    // --- Errors of the domain, with the failure reason and the action's
    // uuid (no action: the reason only).
    static Error notConfiguredErrorInAction(ZKPublishSubscribeAction* action);
    static Error serverVersionHasChangedErrorInAction(ZKPublishSubscribeAction* action);
    static Error failedToAuthenticateErrorInAction(ZKPublishSubscribeAction* action);
    static Error serverFileMissingInAction(ZKPublishSubscribeAction* action);
    static Error exportPathNotSetErrorInAction(ZKPublishSubscribeAction* action);
    static Error deprecatedPublishingMethodInAction(ZKPublishSubscribeAction* action);
    static Error noEtagErrorInAction(ZKPublishSubscribeAction* action);
    static Error errorInAction(ZKPublishSubscribeAction* action, long code, const char* englishReason);

    // --- Rebuilding from a stored property list: none without "class" and
    // for a registered type whose class cannot be made; a placeholder for
    // an unregistered class.
    static Ref<ZKPublishSubscribeAction> actionWithProject(ZKProject* project, const ValueDictionary& properties);

private:
    bool active_ = true;
    std::optional<std::string> uuid_;
    WeakInterface<ZKPublishActionDelegate> delegate_;
    Weak<ZKProject> project_;
    std::optional<SystemDate> lastUpdatedDate_;
    std::optional<Error> lastError_;
    Ref<ZKFilter> filter_;
    Ref<Object> filterController_;
};

// Keeps an action whose class is not registered here: inactive, runs
// nothing, and writes back exactly the list (and cached data) it was read
// from, so that opening and saving a plan loses nothing.
class ZKPlaceholderPublishSubscribeAction : public ZKPublishSubscribeAction {
public:
    std::string className() const override { return "ZKPlaceholderPublishSubscribeAction"; }
    ValueDictionary propertyList() override { return plist_; }
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;
    bool isFullyConfigured() const override { return false; }
    std::optional<Data> cachedData() const override { return cacheData_; }
    void loadCachedData(const Data& data) override { cacheData_ = data; }
    // Running a placeholder alone completes at once with the not-configured
    // error, so a queue never waits for it.
    void performPublish() override { completeUnconfigured(); }
    void performUpdate() override { completeUnconfigured(); }

    const ValueDictionary& plist() const { return plist_; }

private:
    void completeUnconfigured();

    ValueDictionary plist_;
    std::optional<Data> cacheData_;
};

} // namespace zk
