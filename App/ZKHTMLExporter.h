#pragma once
// Writes a plan as one HTML report page made from an HTML template folder:
// the folder's "index.html" filled by the templater, with the folder's
// "style.css" embedded. The folder is the export setting "templatePath"
// when given, else the default template ("Standard").

#include "App/ZKExporter.h"

namespace zk {

// The type name of the HTML task report.
extern const char* const ZKHTML;

class ZKHTMLExporter : public ZKExporter {
public:
    static void registerClass();
    std::optional<Data> dataForWindowController(ZKWindowController& windowController, Error* error) override;
    bool deprecatedInPublishing() const override { return true; }
};

} // namespace zk
