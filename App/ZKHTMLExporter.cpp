#include "App/ZKHTMLExporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKHTMLTemplatesController.h"
#include "App/ZKWindowController.h"
#include "Model/Formatting/ZKHTMLTemplater.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace zk {

const char* const ZKHTML = "com.varoworks.zarvik.HTMLTaskList";

void ZKHTMLExporter::registerClass()
{
    registerExporterClass([] { return Ref<ZKExporter>(make<ZKHTMLExporter>()); }, ZKHTML);
    registerDefaultObjectValue(Value(true), "includeTaskGroups");
    registerDefaultObjectValue(Value(int64_t(4)), "stringEncoding");
    registerDefaultObjectValue(Value(int64_t(0)), "reportType");
}

std::optional<Data> ZKHTMLExporter::dataForWindowController(ZKWindowController& windowController, Error* error)
{
    std::optional<std::filesystem::path> folder;
    ValueDictionary settings = exportControlSettings();
    if (ZKDocument* document = windowController.document())
        for (const auto& [key, value] : document->exportSettings())
            settings[key] = value;
    if (auto it = settings.find("templatePath"); it != settings.end() && it->second.isString())
        folder = std::filesystem::path(it->second.stringValue());
    else
        folder = ZKHTMLTemplatesController::sharedController().defaultTemplateURL();
    if (!folder || !ZKHTMLTemplatesController::templateURLisValid(*folder)) {
        fail(error, ZKErrorDomain, 0,
             "The HTML template " + (folder ? "\"" + folder->string() + "\" " : std::string()) +
                 "cannot be found or holds no index.html.");
        return std::nullopt;
    }
    std::ifstream in(*folder / "index.html", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        fail(error, ZKErrorDomain, 0, "The HTML template " + (*folder / "index.html").string() + " cannot be read.");
        return std::nullopt;
    }
    if (!windowController.editingScenario()) {
        fail(error, ZKErrorDomain, 0, "The plan has no scenario to report on.");
        return std::nullopt;
    }
    Ref<ZKHTMLTemplater> templater = make<ZKHTMLTemplater>();
    templater->setTemplate(std::move(text));
    templater->setActualScenario(windowController.editingScenario());
    templater->setComparisonScenario(windowController.comparisonScenario());
    if (ZKDocument* document = windowController.document())
        templater->setProjectTitle(document->projectTitle());
    std::error_code code;
    if (std::filesystem::path sheet = *folder / "style.css"; std::filesystem::is_regular_file(sheet, code))
        templater->setStylesheetURL(sheet);
    std::string html = templater->resultingHTML();
    return Data(html.begin(), html.end());
}

} // namespace zk
