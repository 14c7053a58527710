#pragma once
// The property-list archive of a plan, the form plans had before the XML
// package: one dictionary ("contents.xml") holding the project's settings,
// the scenario's settings, the task archive ("tasks", "topTasks", "uuid")
// and the resource archive ("topResources", "resources"). The same
// dictionaries of resources travel on the pasteboard.
//
// One archive object serves one write or one read of one project. It holds
// what the model keeps while such an archive is read: the project's I/O
// delegate (expansion of rows and notes), the version being loaded (the
// older conversions of task efforts apply only while it is 1 or less) and
// the folder of the document (relative attachment paths resolve there).
//
// Reading never trusts the dictionary: values of the wrong kind read as
// their default, links to unknown objects are skipped and logged, and
// nothing here can loop or allocate beyond what the dictionary holds.
// Main thread only, like the model.

#include "Model/Host/ZKProjectIODelegate.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKObject;
class ZKProject;
class ZKProjectItem;
class ZKResource;
class ZKScenario;

class ZKLegacyArchive {
public:
    using TaskSet = ZKTask::TaskSet;
    // Archived identifier to the object made for it.
    using ResourceMapping = std::map<int64_t, Ref<ZKResource>>;
    using TaskMapping = std::map<int64_t, Ref<ZKTask>>;
    // Asked when an archive names a version newer than this reader knows;
    // true goes on reading ("Continue Loading"), false cancels.
    using NewerVersionHandler = std::function<bool(int64_t version)>;

    // The version this reader and writer know.
    static constexpr int32_t currentVersion = 2;

    explicit ZKLegacyArchive(ZKProject& project);

    ZKProject& project() const { return project_; }
    ZKProjectIODelegateProtocol* ioDelegate() const { return ioDelegate_; }
    void setIoDelegate(ZKProjectIODelegateProtocol* delegate) { ioDelegate_ = delegate; }
    // The archive's "version" during a load, currentVersion otherwise.
    int32_t loadingVersion() const { return loadingVersion_; }
    void setLoadingVersion(int32_t version) { loadingVersion_ = version; }
    // Without a handler a newer archive is read (the user asked to open it).
    void setNewerVersionHandler(NewerVersionHandler handler) { newerVersionHandler_ = std::move(handler); }
    const std::optional<std::filesystem::path>& documentFolder() const { return documentFolder_; }
    void setDocumentFolder(std::optional<std::filesystem::path> folder) { documentFolder_ = std::move(folder); }
    // The lines logged for links that name no object and for values refused
    // or clamped, in order.
    const std::vector<std::string>& log() const { return log_; }

    // --- Project part
    ValueDictionary projectSettingsSnapshot() const;
    void loadProjectSettingsFromArchive(const ValueDictionary& archive);
    // The whole project part, with the document's display properties.
    ValueDictionary archivePropertyList(const ValueArray& displayProperties = {}) const;
    // False when the archive is newer and the handler cancels.
    bool loadArchivePropertyList(const ValueDictionary& archive);
    void archivePropertyListLoadingComplete() { loadingVersion_ = currentVersion; }

    // --- Model objects: "objectId", "userData", "notes", "attachments"
    ValueDictionary objectArchiveDictionary(const ZKObject& object) const;
    void loadObjectAttributes(ZKObject& object, const ValueDictionary& archive) const;
    void loadObjectRelationships(ZKObject& object, const ValueDictionary& archive) const;

    // --- Project items: the object keys plus "isExpanded", "noteExpanded"
    // and "style"
    ValueDictionary itemArchiveDictionary(ZKProjectItem& item) const;
    void loadItemAttributes(ZKProjectItem& item, const ValueDictionary& archive) const;
    void loadItemRelationships(ZKProjectItem& item, const ValueDictionary& archive) const;

    // --- Tasks
    ValueDictionary taskArchiveDictionary(ZKTask& task, ZKScenario* comparisonScenario,
                                          const TaskSet* forTaskSet) const;
    // First pass: the task's own values.
    void loadTaskAttributes(ZKTask& task, const ValueDictionary& archive) const;
    // A work amount (seconds) of a task's entry: 0 when absent; a value that
    // is no finite, non-negative number reads as 0 and one beyond the most a
    // task holds as that most, each logged with the task and the key.
    double workIn(const ZKTask& task, const ValueDictionary& archive, std::string_view key) const;
    // Second pass: children, prerequisites, assignments and the older effort
    // conversions. With `relateToNewObjectsOnly`, identifiers are used only
    // when the engine translated them in the change set being applied.
    void loadTaskRelationships(ZKTask& task, const ValueDictionary& archive, const ResourceMapping* resourceMapping,
                               bool relateToNewObjectsOnly);
    // "tasks" ordered by identifier, "topTasks", "uuid"; none for no tasks.
    std::optional<ValueDictionary> archiveForTaskSet(const TaskSet& tasks,
                                                     ZKScenario* withComparisonScenario = nullptr) const;
    // Re-creates the archived tasks in the scenario; answers the tasks named
    // by "topTasks" (names of no task are skipped). The archived root
    // (identifier -1) is the scenario's own root task.
    std::vector<Ref<ZKTask>> unarchiveTasks(const ValueDictionary& archive, const ResourceMapping* resourceMapping,
                                            TaskMapping* taskMapping, ZKScenario& intoScenario);
    // Reshapes a copy of the plan so that its tasks take the archived plan
    // dates; tasks without usable plan dates are removed.
    void unarchiveBaseline(const ValueDictionary& archive, ZKScenario& inScenario) const;

    // --- Resources
    ValueDictionary resourceArchiveDictionary(ZKResource& resource) const;
    void loadResourceAttributes(ZKResource& resource, const ValueDictionary& archive) const;
    // Children by identifier from the mapping when given, else from the
    // scenario's resource engine.
    void loadResourceRelationships(ZKResource& resource, const ValueDictionary& archive,
                                   const ResourceMapping* usingIdMapping);
    // "topResources", "resources" (ordered by identifier), "uuid"; none for
    // no resources.
    std::optional<ValueDictionary> archiveForResources(const std::vector<Ref<ZKResource>>& resources) const;
    std::vector<Ref<ZKResource>> unarchiveResources(const ValueDictionary& archive, ResourceMapping* resourceMapping,
                                                    ZKScenario& intoScenario);

    // --- Scenario
    // Settings, tasks, resources, dates, cost, engine counters, version.
    ValueDictionary scenarioArchivePropertyList(ZKScenario& scenario, ZKScenario* comparisonScenario,
                                                const TaskSet* forTaskSet) const;
    ValueDictionary scenarioSettingsSnapshot(const ZKScenario& scenario) const;
    void loadScenarioSettingsFromArchive(ZKScenario& scenario, const ValueDictionary& archive) const;
    // Fills the scenario (already in the project) from the archive and adds
    // a scenario "Baseline" when the archive's plan dates leave it tasks.
    bool loadScenarioArchivePropertyList(ZKScenario& scenario, const ValueDictionary& archive);

    // Date texts of the scenario part: "yyyyMMdd HH:mm", read also as
    // "yyyyMMdd" (midnight).
    static std::string scenarioDateString(const ZKDateTime& date);
    static Ref<ZKDateTime> scenarioDateFromString(std::string_view text);

private:
    void logLine(std::string line) const { log_.push_back(std::move(line)); }
    // With `rootTaskId`, the entry of that identifier fills the scenario's
    // own root task instead of making a new task.
    std::vector<Ref<ZKTask>> unarchiveTasks(const ValueDictionary& archive, const ResourceMapping* resourceMapping,
                                            TaskMapping* taskMapping, ZKScenario& intoScenario,
                                            std::optional<int64_t> rootTaskId);
    // With `rootResourceId`, that entry fills the scenario's root resource.
    std::vector<Ref<ZKResource>> unarchiveResources(const ValueDictionary& archive, ResourceMapping* resourceMapping,
                                                    ZKScenario& intoScenario, std::optional<int64_t> rootResourceId);
    bool loadScenario(ZKScenario& scenario, const ValueDictionary& archive, bool asBaseline);

    ZKProject& project_;
    ZKProjectIODelegateProtocol* ioDelegate_ = nullptr;
    int32_t loadingVersion_ = currentVersion;
    NewerVersionHandler newerVersionHandler_;
    std::optional<std::filesystem::path> documentFolder_;
    mutable std::vector<std::string> log_;
    // Children that could not be placed within the outline's depth during
    // one unarchiving: told in one line.
    size_t outlineDepthCuts_ = 0;
    std::string firstOutlineDepthCut_;
    // Archived identifier to the object made for it during one unarchiving.
    TaskMapping translatedTasks_;
    ResourceMapping translatedResources_;
};

} // namespace zk
