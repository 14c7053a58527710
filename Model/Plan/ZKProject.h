#pragma once
// The model root of one plan document. The document creates exactly one
// project and owns it; the project refers back to the document without
// owning it. The project owns the scenario placeholders (the actual plan
// first, then the baselines) and the settings that hold for every scenario:
// numbering, displayed date parts, automatic levelling, critical-path slack
// limit, minimum split duration, effort-estimate weights, allocation
// publishing; the plan's named styles; the saved filters; the ordered
// custom data keys of tasks, resources and the project; and the two shared
// time-span formatters.
//
// Change notices of any key are preceded by the same notice of
// "hasTrackedChanges" (except while a scenario loads), so that observers of
// that key hear of every change of the project.
//
// Main thread only.

#include "Model/Plan/ZKFilter.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyleContextApplicationDefinedStyleDataSource.h"
#include "Platform/Style/VSStyleOwner.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace zk {

class UndoManager;
class VSStyle;
class VSStyleContext;
class VFFileWrapper;
class VFXMLCursor;
class VFXMLDocument;
class TYPageAdornment;
class ZKAttachmentArchiveContext;
class ZKDocumentProtocol;
class ZKCurrency;
class ZKScenario;

// Posted with the project as object at the end of invalidate().
extern const std::string ZKProjectDidInvalidate;
// Posted with the project as object after every step of a custom data key
// change, with the user info keys below.
extern const std::string ZKCustomDataKeyValueChange;
extern const std::string ZKOldKeyName;         // present when there is an old key
extern const std::string ZKNewKeyName;         // present when there is a new key
extern const std::string ZKKeyChangeTypeName;  // "Task", "Resource" or "Scenario"
// Posted with the project as object: the configured publish and subscribe
// actions changed; a pass of a direction other than 1 finished; a refresh
// pass (direction 1) finished.
extern const std::string ZKProjectPubSubActionsChangedNotificationName;
extern const std::string ZKProjectCompletedPublishNotificationName;
extern const std::string ZKProjectCompletedUpdateSubscriptionsNotificationName;

// Owner of the named styles; their changes need no notice of its own. Also
// the style context's source of the application-defined styles (base,
// column title, note and resource style), which the user may edit.
class ZKProject : public ZKObject,
                  public VSStyleOwner,
                  public VSStyleContextApplicationDefinedStyleDataSource,
                  public ZKPublishActionDelegate {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    explicit ZKProject(ZKDocumentProtocol* document);

    // --- Document
    // None once invalidated.
    ZKDocumentProtocol* document() const { return document_; }
    // The document's undo manager; none without a document.
    UndoManager* undoManager() const override;
    ZKProject* project() { return this; }
    // Tears the project down: scenarios invalidated, placeholders, styles
    // and document dropped, ZKProjectDidInvalidate posted.
    void invalidate();

    // --- ZKObject
    std::vector<std::string> userDataKeys() const override { return projectUserDataKeys_; }
    KeySet userDataKeySet() const override { return projectUserDataKeySet_; }
    bool isUserDataKey(std::string_view key) const override { return projectUserDataKeySet_.contains(key); }
    std::string subclassLocalizedTypeForUndo() const override;
    std::string objectDescription() const override;
    KeySet changeTrackedKeysSet() const override { return {}; }
    void willChangeValueForKey(std::string_view key) override;
    void didChangeValueForKey(std::string_view key) override;

    // --- Scenarios
    // The live list; index 0 is the actual scenario.
    const std::vector<Ref<ZKScenarioPlaceholder>>& scenarioPlaceholders() const { return scenarios_; }
    Ref<ZKScenarioPlaceholder> actualScenarioPlaceholder() const;
    // Loaded through its placeholder when needed; none when there is no
    // placeholder or it cannot be loaded.
    Ref<ZKScenario> actualScenario();
    Ref<ZKScenarioPlaceholder> placeholderWithId(const std::string& scenarioUUID) const;
    Ref<ZKScenario> scenarioWithId(const std::string& scenarioUUID);
    // Undoable (no action name; the callers name the step).
    void insertInScenarioPlaceholders(const Ref<ZKScenarioPlaceholder>& placeholder, size_t atIndex);
    void removeScenarioPlaceholder(const Ref<ZKScenarioPlaceholder>& placeholder);
    // Appends a baseline (named uniquely among the placeholders) and joins
    // it to the project; nothing while a scenario loads.
    void addScenario(const Ref<ZKScenario>& scenario);
    void removeScenario(const ZKScenario& scenario);
    bool loadingScenario() const { return flag(LoadingScenario); }
    void setLoadingScenario(bool loading) { setFlag(LoadingScenario, loading); }

    // --- Identifiers handed to new tasks and resources (key paths
    // "nextTaskId" and "nextResourceId")
    int32_t nextTaskId() const { return nextTaskId_; }
    void setNextTaskId(int32_t next) { nextTaskId_ = next; }
    int32_t nextResourceId() const { return nextResourceId_; }
    void setNextResourceId(int32_t next) { nextResourceId_ = next; }

    // --- Settings
    const std::string& title() const { return title_; }
    // Undoable ("Set Title").
    void setTitle(const std::string& title);
    bool useFlatNumbering() const { return flag(FlatNumbering); }
    // Every loaded scenario's headings are announced as changed.
    void setUseFlatNumbering(bool flat);
    bool showHeadingNumbers() const { return flag(ShowNumbering); }
    void setShowHeadingNumbers(bool show);
    bool displayDates() const { return flag(DisplayDates); }
    bool displayTimes() const { return flag(DisplayTimes); }
    bool displaySeconds() const { return flag(DisplaySeconds); }
    // Dates and times are never both hidden: hiding one shows the other.
    // The scenarios are told.
    void setDisplayDates(bool display);
    void setDisplayTimes(bool display);
    void setDisplaySeconds(bool display);
    bool levelUpdatesSelectedTasks() const { return flag(LevelUpdatesSelectedTasks); }
    void setLevelUpdatesSelectedTasks(bool on) { setFlag(LevelUpdatesSelectedTasks, on); }
    bool levelConstrainsCompletionDate() const { return flag(LevelConstrainsCompletionDate); }
    void setLevelConstrainsCompletionDate(bool on) { setFlag(LevelConstrainsCompletionDate, on); }
    bool rescheduleUpdatesSelectedTasks() const { return flag(RescheduleUpdatesSelectedTasks); }
    void setRescheduleUpdatesSelectedTasks(bool on) { setFlag(RescheduleUpdatesSelectedTasks, on); }
    bool autoLevelResources() const { return flag(AutoLevelResources); }
    // Undoable; switching on levels the actual scenario (not while a
    // scenario loads).
    void setAutoLevelResources(bool on);
    // The flag, or the user default "WriteExtendedXML".
    bool writeExtendedXML() const;
    void setWriteExtendedXML(bool on) { setFlag(WriteExtendedXML, on); }
    bool publishAllocations() const { return flag(PublishAllocations); }
    void setPublishAllocations(bool on) { setFlag(PublishAllocations, on); }
    bool subscribeToAllocations() const { return flag(SubscribeToAllocations); }
    // The document hears of a change (not while a scenario loads).
    void setSubscribeToAllocations(bool on);
    // Seconds of slack with which a task still counts as critical.
    double criticalPathSlackLimit() const { return criticalPathSlackLimit_; }
    void setCriticalPathSlackLimit(double seconds);
    double minimumSplitDuration() const { return minimumSplitDuration_; }
    void setMinimumSplitDuration(double seconds) { minimumSplitDuration_ = seconds; }
    // Weights of the minimum, expected and maximum effort estimates.
    uint16_t minEffortMultiplier() const { return minEffortMultiplier_; }
    void setMinEffortMultiplier(uint16_t weight) { minEffortMultiplier_ = weight; }
    uint16_t expectedEffortMultiplier() const { return expectedEffortMultiplier_; }
    void setExpectedEffortMultiplier(uint16_t weight) { expectedEffortMultiplier_ = weight; }
    uint16_t maxEffortMultiplier() const { return maxEffortMultiplier_; }
    void setMaxEffortMultiplier(uint16_t weight) { maxEffortMultiplier_ = weight; }
    // The page headers and footers of printed plans; none until set or read.
    const Ref<TYPageAdornment>& pageAdornment() const { return pageAdornment_; }
    void setPageAdornment(Ref<TYPageAdornment> adornment);
    bool skipQuickLook() const { return skipQuickLook_; }
    void setSkipQuickLook(bool skip) { skipQuickLook_ = skip; }
    // Whether the publish and subscribe actions run before each save.
    bool publishOnSave() const { return publishOnSave_; }
    void setPublishOnSave(bool on) { publishOnSave_ = on; }
    // Minutes between automatic subscription refreshes; 0 for none. Setting
    // re-arms the one-shot refresh timer (ZKProjectPublishing.cpp).
    int64_t subscribeRefreshMinutes() const { return subscribeRefreshMinutes_; }
    void setSubscribeRefreshMinutes(int64_t minutes);
    // The print settings kept with the plan; none until printed or read.
    const std::optional<ValueDictionary>& printInfo() const { return printInfo_; }
    void setPrintInfo(std::optional<ValueDictionary> printInfo) { printInfo_ = std::move(printInfo); }
    // The identifier under which each publishing client knows this document.
    const std::map<std::string, int64_t>& publishingClientDocumentIdentifiers() const
    {
        return publishingClientDocumentIdentifiers_;
    }
    void setDocumentIdentifier(int64_t identifier, const std::string& forPublishingClientIdentifier)
    {
        publishingClientDocumentIdentifiers_[forPublishingClientIdentifier] = identifier;
    }

    // --- Publish and subscribe actions (ZKProjectPublishing.cpp). Passes run
    // the configured actions one after another on the main thread; the
    // project is the running action's delegate.
    // Called when a pass ends: the project, and an error only when the pass
    // could not run at all (the document is not editable).
    using PublishHandler = std::function<void(ZKProject&, const std::optional<Error>&)>;
    const std::vector<Ref<ZKPublishSubscribeAction>>& publishingActions() const { return publishingActions_; }
    // The plain stored list.
    void setPublishingActions(std::vector<Ref<ZKPublishSubscribeAction>> actions);
    // Append or remove one action, posting
    // ZKProjectPubSubActionsChangedNotificationName; no undo.
    void addAction(const Ref<ZKPublishSubscribeAction>& action);
    void removeAction(const Ref<ZKPublishSubscribeAction>& action);
    // Replaces the whole configuration; undoable ("Publishing Settings").
    void setActions(std::vector<Ref<ZKPublishSubscribeAction>> actions, bool publishOnSave,
                    int64_t andSubscribeRefresh);
    // Run every active action of direction 0 (publish) or 1 (refresh), or 2.
    void publishWithCompletionHandler(PublishHandler handler);
    void updateSubscriptionsWithCompletionHandler(PublishHandler handler);
    void performSingleAction(const Ref<ZKPublishSubscribeAction>& action, int32_t inDirection,
                             PublishHandler handler);
    // The running action (the queue's first), or none.
    Ref<ZKPublishSubscribeAction> currentlyActiveAction() const;
    bool hasActivePublishActions() const;
    bool hasActiveSubscribeActions() const;
    Ref<ZKPublishSubscribeAction> serverDocumentSubscriptionAction() const;
    bool isSubscribedToServerDocument() const { return bool(serverDocumentSubscriptionAction()); }
    // "publishing", "refreshing" or "syncing" for the current direction.
    std::optional<std::string> pubSubDirectionString() const;
    int32_t currentDirection() const { return currentDirection_; }
    // Automatic refreshes wait while disabled more often than re-enabled.
    void disablePublishAndUpdate() { ++delayUpdatesCount_; }
    void reenablePublishAndUpdate() { delayUpdatesCount_ -= delayUpdatesCount_ > 0 ? 1 : 0; }
    // Starts a refresh pass unless the document is gone, refreshes are
    // disabled or a pass is running.
    void performAutoUpdateSubscriptions();
    // The interval in seconds of the armed refresh timer; 0 when none.
    double refreshTimerInterval() const { return refreshTimerInterval_; }
    // Cancels the running action, drops the queue and the timer, and
    // detaches every action; for invalidate().
    void invalidatePublishing();
    // ZKPublishActionDelegate
    void actionChangedEditControls(ZKPublishSubscribeAction& action) override;
    void actionCompletedWithError(ZKPublishSubscribeAction& action, const std::optional<Error>& error) override;
    void cancelPendingActions() override;

    // --- XML (ZKProjectXML.cpp): the "project" element of the plan's table
    // of contents. The caller opens the element around these.
    static const char* xmlElementName() { return "project"; }
    static const char* idPrefix() { return "p"; }
    // Gives the data of the scenario document of that file name, or none
    // with the reason in the error.
    using DataForFilename = std::function<std::optional<Data>(const std::string& filename, Error* error)>;
    // False, with an internal-inconsistency error, when the style context is
    // missing or invalidated.
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    // "p" and the object identifier; the project element carries no "id".
    std::string idRefString() const override;
    // The common object content alone (no scenario documents to read).
    using ZKObject::readContentsXML;
    // Replaces the placeholders with the element's scenario list (their
    // documents asked of the block by file name, loaded on first use) and
    // reads the settings. A file name that is not a single path component
    // refuses the plan; so does a missing scenario document, and either
    // leaves the project's placeholders and actions as they were.
    bool readContentsXML(VFXMLCursor& cursor, const DataForFilename& getDataBlockForFilename,
                         ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);
    // The same with the scenario documents taken from the package folder.
    bool readContentsXML(VFXMLCursor& cursor, const VFFileWrapper& mainFileWrapper,
                         ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);
    bool writeSettingsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error);
    bool readSettingsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);

    // --- Custom data keys, in display order and as sets
    const std::vector<std::string>& taskUserDataKeys() const { return taskUserDataKeys_; }
    const KeySet& taskUserDataKeySet() const { return taskUserDataKeySet_; }
    const std::vector<std::string>& resourceUserDataKeys() const { return resourceUserDataKeys_; }
    const KeySet& resourceUserDataKeySet() const { return resourceUserDataKeySet_; }
    const std::vector<std::string>& projectUserDataKeys() const { return projectUserDataKeys_; }
    const KeySet& projectUserDataKeySet() const { return projectUserDataKeySet_; }
    // Adds (only a new key), renames (both) or removes (only an old key) a
    // custom data key of ZKTask, ZKResource or ZKProject; the type is
    // compared exactly, any other type (a subclass too) does nothing. Every
    // scenario's items move their values along; undoable.
    void changeUserInfoKeyFrom(const std::optional<std::string>& oldKey, const std::optional<std::string>& to,
                               const std::type_info& forClass);

    // --- Filters
    const std::map<std::string, Ref<ZKFilter>>& filters() const { return filters_; }
    Ref<ZKFilter> filterWithId(const std::string& filterId) const;
    void addFilter(const Ref<ZKFilter>& filter);     // undoable: "Save Filter"
    void removeFilter(const Ref<ZKFilter>& filter);  // undoable: "Delete Filter"
    const Ref<ZKFilter>& lastUsedFilter() const { return lastUsedFilter_; }
    // Also enters the filter in filters(), without undo.
    void setLastUsedFilter(const Ref<ZKFilter>& filter);
    const Ref<ZKFilter>& customFilter() const { return customFilter_; }
    void setCustomFilter(Ref<ZKFilter> filter) { customFilter_ = std::move(filter); }

    // --- Formatters shared by every scenario
    VFTimeSpanFormatter& sharedEffortFormatter() { return *sharedEffortFormatter_; }
    const VFTimeSpanFormatter& sharedEffortFormatter() const { return *sharedEffortFormatter_; }
    VFTimeSpanFormatter& sharedDurationFormatter() { return *sharedDurationFormatter_; }
    const VFTimeSpanFormatter& sharedDurationFormatter() const { return *sharedDurationFormatter_; }
    // A setting of one of the shared formatters changed: the scenarios are
    // told once, after the change (prior notices are ignored, and so are
    // other formatters).
    void sharedFormatterDidChange(const VFTimeSpanFormatter& formatter, bool isPrior);

    // --- Styles
    // None once invalidated.
    VSStyleContext* styleContext() const { return styleContext_.get(); }
    // The named styles. Each is made on first use in the style context, with
    // undo, owned by the project under its accessor's name, and cascading to
    // the base style (the overdue and completed task styles to the standard
    // task style; the base style to nothing). Null once invalidated.
    Ref<VSStyle> baseStyle();
    Ref<VSStyle> columnTitleStyle();
    Ref<VSStyle> noteStyle();
    Ref<VSStyle> standardTaskStyle();
    Ref<VSStyle> overdueTaskStyle();
    Ref<VSStyle> completedTaskStyle();
    Ref<VSStyle> groupTaskStyle();
    Ref<VSStyle> milestoneTaskStyle();
    Ref<VSStyle> resourceStyle();
    Ref<VSStyle> notEditableStyle();
    // The localized name of a named style of the project ("Whole Document",
    // "Notes", ...), else the name of a named style of the context, the
    // title of the owning project item, a text selection's name, or "Style".
    std::string displayNameForStyle(const VSStyle* style) const;

    // --- VSStyleContextApplicationDefinedStyleDataSource
    // Four styles: base, column title, note and resource style; an index
    // beyond them answers the base style.
    unsigned applicationDefinedStyleCountForStyleContext(VSStyleContext& context) override;
    Ref<VSStyle> styleContextApplicationDefinedStyleAtIndex(VSStyleContext& context, unsigned index) override;
    std::string styleContextNameForApplicationDefinedStyle(VSStyleContext& context, VSStyle& style) override;
    bool styleContextShouldAllowUserEdits(VSStyleContext&) override { return true; }
    bool styleContextShouldMaintainSyncState(VSStyleContext&) override { return false; }

    // --- Gantt colours, held by the base style. Each setter is undoable
    // under its own action name; the background and alternate colours also
    // tell every scenario that the project changed. An absent or clear
    // background reads as white.
    Ref<Color> ganttViewBackgroundColor();
    void setGanttViewBackgroundColor(const Ref<Color>& color);
    Ref<Color> ganttViewAlternateColor();
    void setGanttViewAlternateColor(const Ref<Color>& color);
    Ref<Color> ganttViewTimeOffColor();
    void setGanttViewTimeOffColor(const Ref<Color>& color);
    Ref<Color> ganttViewTodayBackgroundColor();
    void setGanttViewTodayBackgroundColor(const Ref<Color>& color);
    Ref<Color> ganttViewTaskDependencyLineColor();
    void setGanttViewTaskDependencyLineColor(const Ref<Color>& color);
    Ref<Color> ganttViewResourceDependencyLineColor();
    void setGanttViewResourceDependencyLineColor(const Ref<Color>& color);
    Ref<Color> ganttViewSeparatorColor();
    void setGanttViewSeparatorColor(const Ref<Color>& color);

    // --- Currency of cost values
    static std::vector<Ref<ZKCurrency>> allCurrenciesSortedByDisplayNameInCurrentLocale();
    static std::vector<Ref<ZKCurrency>> allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale();
    // Null until one is chosen.
    const Ref<ZKCurrency>& selectedCurrency() const { return selectedCurrency_; }
    // Undoable ("Change Currency"); announces "selectedCurrency",
    // "selectedCurrencyDisplayName" and "exampleCurrencyString". Nothing for
    // an equal currency.
    void setSelectedCurrency(const Ref<ZKCurrency>& currency);
    // The selected currency's example amount; "" without one.
    std::string selectedCurrencyDisplayName() const;
    // Selects the currency of that display name (read from the text when no
    // registered currency has it); nothing when the text gives none.
    void setSelectedCurrencyDisplayName(const std::string& name);


protected:
    ~ZKProject() override;

private:
    enum Flag : uint16_t {
        FlatNumbering = 1u << 0,
        ShowNumbering = 1u << 1,
        DisplayDates = 1u << 2,
        DisplayTimes = 1u << 3,
        DisplaySeconds = 1u << 4,
        LevelUpdatesSelectedTasks = 1u << 5,
        LevelConstrainsCompletionDate = 1u << 6,
        RescheduleUpdatesSelectedTasks = 1u << 7,
        AutoLevelResources = 1u << 8,
        LoadingScenario = 1u << 9,
        WriteExtendedXML = 1u << 10,
        PublishAllocations = 1u << 11,
        SubscribeToAllocations = 1u << 12,
    };
    bool flag(Flag f) const { return (flags_ & f) != 0; }
    void setFlag(Flag f, bool on) { flags_ = uint16_t(on ? (flags_ | f) : (flags_ & ~f)); }

    void callScenariosDidChange();
    // The undoable step on one kind's key list and set.
    void changeUserInfoKeyFrom(const std::optional<std::string>& oldKey, const std::optional<std::string>& to,
                               const std::string& forType, std::vector<std::string>& inArray, KeySet& keySet);
    Ref<VSStyle> namedStyle(Ref<VSStyle>& slot, const std::string& name, Ref<VSStyle> cascadeStyle = nullptr);
    // The base style's colour of a Gantt attribute (the context's attribute
    // of that key when it has one, for its default).
    Ref<Color> ganttColor(const std::string& key);
    // Stores the colour in the base style; the project registers the undo
    // step itself, so the style registers none.
    void storeGanttColor(const std::string& key, const Ref<Color>& color);
    // The undoable store shared by the Gantt setters that make no comparison.
    void setGanttColor(const std::string& key, const Ref<Color>& color,
                       void (ZKProject::*setter)(const Ref<Color>&), const char* actionName);

    ZKDocumentProtocol* document_;
    std::string title_;
    std::vector<Ref<ZKScenarioPlaceholder>> scenarios_;
    int32_t nextTaskId_ = 1;
    int32_t nextResourceId_ = 1;
    std::map<std::string, Ref<ZKFilter>> filters_;
    Ref<ZKFilter> lastUsedFilter_;
    std::unique_ptr<VFTimeSpanFormatter> sharedEffortFormatter_;
    std::unique_ptr<VFTimeSpanFormatter> sharedDurationFormatter_;
    uint16_t minEffortMultiplier_ = 1;
    uint16_t expectedEffortMultiplier_ = 4;
    uint16_t maxEffortMultiplier_ = 1;
    uint16_t flags_ = 0;
    Ref<VSStyleContext> styleContext_;
    Ref<VSStyle> baseStyle_;
    Ref<VSStyle> columnTitleStyle_;
    Ref<VSStyle> noteStyle_;
    Ref<VSStyle> standardTaskStyle_;
    Ref<VSStyle> overdueTaskStyle_;
    Ref<VSStyle> completedTaskStyle_;
    Ref<VSStyle> groupTaskStyle_;
    Ref<VSStyle> milestoneTaskStyle_;
    Ref<VSStyle> resourceStyle_;
    Ref<VSStyle> notEditableStyle_;
    Ref<ZKCurrency> selectedCurrency_;
    double criticalPathSlackLimit_ = 0;
    double minimumSplitDuration_ = 0;
    std::vector<std::string> taskUserDataKeys_;
    std::vector<std::string> resourceUserDataKeys_;
    std::vector<std::string> projectUserDataKeys_;
    KeySet taskUserDataKeySet_;
    KeySet resourceUserDataKeySet_;
    KeySet projectUserDataKeySet_;
    bool skipQuickLook_ = false;
    Ref<TYPageAdornment> pageAdornment_;
    Ref<ZKFilter> customFilter_;
    bool publishOnSave_ = false;
    int64_t subscribeRefreshMinutes_ = 0;
    std::optional<ValueDictionary> printInfo_;
    std::map<std::string, int64_t> publishingClientDocumentIdentifiers_;
    // The publish and subscribe queue (ZKProjectPublishing.cpp).
    bool startPassIfAllowed(PublishHandler& handler);
    void performActionsOfType(int32_t type);
    void performNextRemainingAction();
    void finishPass();
    void armRefreshTimer();
    std::vector<Ref<ZKPublishSubscribeAction>> publishingActions_;
    std::vector<Ref<ZKPublishSubscribeAction>> remainingActions_;
    int32_t currentDirection_ = 0;
    PublishHandler publishHandler_;
    uint64_t refreshTimer_ = 0;
    double refreshTimerInterval_ = 0;
    uint64_t delayUpdatesCount_ = 0;
    bool delayingLeveling_ = false;
    bool runningNext_ = false;
    bool runAgain_ = false;
};

} // namespace zk
