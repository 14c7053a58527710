#pragma once
// The save and export commands of the scripting interface, as the plan
// document handles them. The save command takes only the legacy plan type
// (other formats go through export); the export command gathers its
// settings from the exporter defaults and the script, resolves the type
// the script named and writes on a later turn of the main loop.
//
// Arguments, by key: "FileType" (a type name, a file name extension or an
// exporter's name), "File" (the destination path), "scriptingExportSettings"
// (a dictionary of export settings) and "template" (the name of an HTML or
// diagram template).

#include "Platform/Foundation/Value.h"

#include <functional>
#include <string>

namespace zk {

class ZKDocument;

// A command's outcome: error number 0 for success, 6 (wrong arguments) with
// the message otherwise.
struct ZKScriptCommandResult {
    int errorNumber = 0;
    std::string errorString;
    bool succeeded() const { return errorNumber == 0; }
};

// The save command: refuses every type but the legacy plan's; otherwise
// saves the document to its file as a plain Save.
ZKScriptCommandResult handleSaveScriptCommand(ZKDocument& document, const ValueDictionary& arguments);

// The export command: checks its arguments at once (a failure is answered
// straight away and `completion` is not called), then writes on a later
// turn of the main loop and calls `completion` with the outcome.
ZKScriptCommandResult handleExportCommand(ZKDocument& document, const ValueDictionary& arguments,
                                          std::function<void(const ZKScriptCommandResult&)> completion);

// The type a script names: a registered type name as it is, a known file
// name extension as its type, anything else unchanged.
std::string scriptingTypeForString(const std::string& type);

} // namespace zk
