#pragma once
// Writes a plan as the native package: a folder (or the bytes of a zip
// archive) holding the table of contents "__TOC.xml" with the saved windows
// and the project, one XML file per scenario, the change log
// "__changelog.xml", cached publishing data, page attachments and the files
// the document carries over.

#include "App/ZKExporter.h"

#include <set>

namespace zk {

class VFXMLWhitespaceBehavior;
class ZKDocument;

// The root element of the table of contents.
extern const char* const XMLRootElementName;

class ZKZarvik2Exporter : public ZKExporter {
public:
    // Registers the writer for the native type and the "useFilters" default.
    static void registerClass();
    // Whitespace between the table of contents' elements is not significant.
    static const VFXMLWhitespaceBehavior& whitespaceBehavior();

    ZKZarvik2Exporter() = default;

    // The package folder for the window's document, or null on any failure.
    Ref<VFFileWrapper> fileWrapperForWindowController(ZKWindowController& windowController) override;
    // The same members (less carried-over files and the preview) as the
    // bytes of a zip archive, built in memory.
    std::optional<Data> zipDataForDocument(ZKDocument& document, Error* error);
    // The table of contents as bytes. Its "attachments" element lists the
    // files of `attachWrapper`, the page attachments gathered for this save
    // (none when null).
    std::optional<Data> dataForWindowController(ZKWindowController& windowController, VFFileWrapper* attachWrapper,
                                                Error* error);
    std::optional<Data> dataForWindowController(ZKWindowController& windowController, Error* error) override
    {
        return dataForWindowController(windowController, nullptr, error);
    }

    // Always false: replaces the error by "Unable to create XML archive."
    // (code 8) with the earlier error beneath it.
    static bool populateError(Error* error);
};

} // namespace zk
