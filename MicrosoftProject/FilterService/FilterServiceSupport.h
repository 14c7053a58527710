#pragma once
// What the MS Project filter services share: the process frame (log lines
// as plain lines on standard error, a temporary folder of their own that
// only the user can read, the listener that serves the application's
// requests) and the naming of converted packages.

#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zk {

// Runs the service: `makeHandler` gets the service's temporary folder and
// answers the request handler. Answers the process's exit status.
int runFilterService(const std::string& folderPrefix,
                     const std::function<std::function<std::optional<Value>(const Value&)>(
                         const std::filesystem::path& temporaryFolder)>& makeHandler);

// The package's name from the input's name without its last extension: one
// path component, never "." or "..", so that the package stays inside the
// temporary folder.
std::string filterPackageName(const std::filesystem::path& input);

} // namespace zk
