#include "App/ZKStatusBoardExporter.h"

#include "App/ZKDocument.h"
#include "App/ZKWindowController.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"

#include <cstdio>

namespace zk {

const char* const ZKStatusBoardType = "com.varoworks.StatusBoard";

void ZKStatusBoardExporter::registerClass()
{
    registerExporterClass([] { return Ref<ZKExporter>(make<ZKStatusBoardExporter>()); }, ZKStatusBoardType);
}

std::string jsonStringLiteral(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::optional<Data> ZKStatusBoardExporter::dataForWindowController(ZKWindowController& windowController, Error*)
{
    std::string title = windowController.document() ? windowController.document()->projectTitle() : std::string();
    std::string json = "{\n  \"graph\" : {\n    \"title\" : " + jsonStringLiteral(title) + ",\n    \"datasequences\" : [";
    bool first = true;
    if (const Ref<ZKScenario>& scenario = windowController.editingScenario()) {
        for (const Ref<ZKTask>& milestone : scenario->milestones()) {
            json += first ? "\n" : ",\n";
            json += "      {\n        \"title\" : " + jsonStringLiteral(milestone->title()) + "\n      }";
            first = false;
        }
    }
    json += first ? "]\n  }\n}\n" : "\n    ]\n  }\n}\n";
    return Data(json.begin(), json.end());
}

} // namespace zk
