#pragma once
// Stands for one scenario of a project by name, UUID, file name and its raw
// XML, and parses the scenario the first time somebody asks for it, so that
// opening a plan does not read every baseline. A placeholder whose data is
// still held hands that data back unchanged when the plan is saved.
//
// The project owns its placeholders; a placeholder owns its loaded scenario.
// Loading switches the project's undo registration off and its
// loadingScenario flag on for its whole length, so two loads must not
// overlap. Main thread only.

#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFXMLWhitespaceBehavior.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace zk {

class ZKProject;

class ZKScenarioPlaceholder : public Object {
public:
    // The package file holding the scenario's XML: answers its contents, or
    // none when it cannot be read.
    using FileWrapper = std::function<std::optional<Data>()>;

    // Holds a scenario that exists in memory; not editable.
    explicit ZKScenarioPlaceholder(Ref<ZKScenario> scenario);
    // Stands for a scenario read from a file; editable, not loaded.
    ZKScenarioPlaceholder(std::string name, std::optional<Data> andData);

    // The loaded scenario's name, else the stored one.
    std::string name() const;
    // Renames the loaded scenario too; nothing for the stored name.
    void setName(const std::string& name);
    std::string scenarioUUID() const;
    void setScenarioUUID(std::string uuid) { scenarioUUID_ = std::move(uuid); }
    std::string filename() const;
    void setFilename(std::string filename);
    bool isEditable() const { return isEditable_; }
    void setIsEditable(bool isEditable) { isEditable_ = isEditable; }
    const std::optional<Data>& xmlData() const { return xmlData_; }
    // Stores the data only while no scenario is loaded.
    void setXMLData(std::optional<Data> data);
    const FileWrapper& cachedWrapper() const { return cachedWrapper_; }
    void setCachedWrapper(FileWrapper wrapper) { cachedWrapper_ = std::move(wrapper); }

    // The loaded scenario, without loading.
    const Ref<ZKScenario>& scenarioIfLoaded() const { return scenario_; }
    // The scenario, loaded on first request; null when it cannot be loaded
    // (the reason is logged and, where there is one, in the error).
    Ref<ZKScenario> scenarioInProject(ZKProject& project, Error* error = nullptr);
    // The scenario's XML for saving: the stored data unchanged when there
    // is some and no task ids are given, else the scenario written afresh.
    // The base URL (for attachment paths) is not used yet: the scenario
    // writer writes no attachments.
    std::optional<Data> xmlDataWithError(Error* error, const std::set<int64_t>* forTaskIds,
                                         const std::optional<std::filesystem::path>& baseURL, ZKProject& inProject);
    // Passed to the loaded scenario; nothing when not loaded.
    void projectDidChange();
    // A new placeholder, not editable, without file name or stored UUID:
    // sharing the data of an unloaded one and a copy of its name; for a
    // loaded one, holding the scenario's XML written afresh (without its
    // UUID), loaded on first request. Null when the scenario cannot be
    // written.
    Ref<ZKScenarioPlaceholder> copy() const;

    // Formatting whitespace between the elements of a scenario is not
    // content.
    static const VFXMLWhitespaceBehavior& whitespaceBehavior();

private:
    Ref<ZKScenarioPlaceholder> copyOfLoadedScenario() const;

    std::string name_;
    mutable std::mutex filenameMutex_;
    std::string filename_;
    bool isEditable_ = false;
    std::optional<Data> xmlData_;
    Ref<ZKScenario> scenario_;
    std::string scenarioUUID_;
    FileWrapper cachedWrapper_;
};

} // namespace zk
