#pragma once
// Writes a plan's milestones as the JSON graph document of status-board
// displays:
//
//   {"graph": {"title": "<plan title>",
//              "datasequences": [{"title": "<milestone>"}, ...]}}
//
// The milestones are those of the window's editing scenario, in its order.

#include "App/ZKExporter.h"

#include <string>
#include <string_view>

namespace zk {

// The type name the exporter is registered for.
extern const char* const ZKStatusBoardType;

class ZKStatusBoardExporter : public ZKExporter {
public:
    static void registerClass();
    std::optional<Data> dataForWindowController(ZKWindowController& windowController, Error* error) override;
};

// The text as a JSON string literal, quotes included: quotes, backslashes
// and control characters are escaped; other characters stay UTF-8.
std::string jsonStringLiteral(std::string_view text);

} // namespace zk
