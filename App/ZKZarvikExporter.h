#pragma once
// Writes a plan as a legacy plan package: a folder holding "contents.xml",
// the XML property list of ZKLegacyArchive, for what one window shows: its
// editing scenario, its comparison scenario (for the plan dates) and,
// with filters in use, only the tasks its filter lets through.

#include "App/ZKExporter.h"
#include "App/ZKLegacyArchive.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <optional>

namespace zk {

// What the writer reads of one window of the document.
struct ZKLegacyExportWindow {
    Ref<ZKScenario> editingScenario;
    Ref<ZKScenario> comparisonScenario;
    // The tasks the window's filter shows, when "useFilters" is on and the
    // window has a filter; none writes the whole plan.
    std::optional<ZKLegacyArchive::TaskSet> filteredTasks;
    // The window's expansion of rows and notes.
    ZKProjectIODelegateProtocol* ioDelegate = nullptr;
    // The display properties of every window of the document, last first.
    ValueArray displayProperties;
    // The label settings of the timeline and Gantt views, when set.
    std::optional<ValueDictionary> timelineTaskBarLabels;
    std::optional<ValueDictionary> ganttTaskBarLabels;
};

// Registered for the legacy type; the document writes the package it
// answers for its front window.
class ZKZarvikExporter : public ZKExporter {
public:
    static void registerClass();
    Ref<VFFileWrapper> fileWrapperForWindowController(ZKWindowController& windowController) override;

    // The "contents.xml" bytes (XML property list 1.0), or none when the
    // dictionary holds a value a property list cannot carry.
    static std::optional<Data> dataForWindow(ZKProject& project, const ZKLegacyExportWindow& window, Error* error);
    // The dictionary behind those bytes.
    static ValueDictionary contentsDictionaryForWindow(ZKProject& project, const ZKLegacyExportWindow& window);
    // Writes the package folder at `path` (made when missing): "contents.xml"
    // beside whatever the folder already holds.
    static bool writePackage(ZKProject& project, const ZKLegacyExportWindow& window,
                             const std::filesystem::path& path, Error* error);
};

} // namespace zk
