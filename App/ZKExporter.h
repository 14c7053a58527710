#pragma once
// The base of every writer of a file format, and the registry that maps a
// file type name to the writer that handles it. The registry hands out a
// fresh exporter for every export; an exporter is used once and dropped.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKWindowController;

// Told by an exporter whose controls it shows.
class ZKExporterDelegate {
public:
    virtual ~ZKExporterDelegate() = default;
    // Whether the controls are shown for a publishing action rather than an
    // export panel.
    virtual bool exporterIsConfiguringForPublish() const { return false; }
    virtual void exporterChangedExportControls(class ZKExporter&) {}
};

class ZKExporter : public Object {
public:
    using Factory = std::function<Ref<ZKExporter>()>;

    // Enters a writer under a type name, replacing an earlier one. Has an
    // effect only while the registry exists, that is from the first lookup
    // on (the lookup's fill calls every writer's registration).
    static void registerExporterClass(Factory factory, const std::string& forTypeName);
    static void registerDefaultObjectValue(const Value& value, const std::string& forExportControlSetting);
    // The defaults the writers registered: empty before the first lookup.
    static ValueDictionary& defaultExportControlSettings();
    // Every type name a writer registered; empty before the first lookup.
    static std::vector<std::string> recognizedFileTypes();
    // A new exporter for the type, with its export type set; null when no
    // writer handles it. The first call fills the registry.
    static Ref<ZKExporter> exporterForFileType(const std::string& typeName);

    ZKExporter() = default;
    ~ZKExporter() override = default;

    // Drops the exporter's controls; called by its user when done.
    virtual void invalidate() {}

    const std::string& exportType() const { return exportType_; }
    void setExportType(std::string type) { exportType_ = std::move(type); }
    ZKExporterDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKExporterDelegate* delegate) { delegate_ = delegate; }

    // Creates or empties the file at the path (written in one step).
    bool touchExportURL(const std::string& path, Error* error);

    // The exported bytes for the window controller's document; writers of
    // flat files override it.
    virtual std::optional<Data> dataForWindowController(ZKWindowController& windowController, Error* error);
    // Writers of a package override this; the document asks for it first.
    virtual Ref<VFFileWrapper> fileWrapperForWindowController(ZKWindowController&) { return nullptr; }

    virtual bool shouldAllowFilters() const { return true; }
    virtual std::optional<std::string> warningMessageForScenario(const class ZKScenario&) const
    {
        return std::nullopt;
    }
    virtual bool deprecatedInPublishing() const { return false; }

    ValueDictionary& exportControlSettings() { return exportControlSettings_; }
    // Replaces the settings by the registered defaults with the given
    // entries on top (given values win).
    void setExportControlSettings(const ValueDictionary& settings);

private:
    std::string exportType_;
    ZKExporterDelegate* delegate_ = nullptr;
    ValueDictionary exportControlSettings_;
};

} // namespace zk
