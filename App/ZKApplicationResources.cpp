#include "App/ZKApplicationResources.h"

#include <cstdlib>
#include <system_error>

#ifndef ZK_RESOURCES_DIR
#define ZK_RESOURCES_DIR ""
#endif

namespace zk {

namespace fs = std::filesystem;

namespace {

fs::path installedResourcesFolder()
{
    std::error_code code;
    fs::path program = fs::read_symlink("/proc/self/exe", code);
    if (code || program.empty())
        return {};
    return program.parent_path().parent_path() / "share" / "zarvik";
}

} // namespace

fs::path applicationResourcesFolder()
{
    std::error_code code;
    // The build folder has a "share/zarvik" of its own (the schemas); it
    // counts only when it holds the program's templates.
    fs::path installed = installedResourcesFolder();
    if (!installed.empty() && fs::is_directory(installed / "Templates", code))
        return installed;
    fs::path built = ZK_RESOURCES_DIR;
    if (!built.empty() && fs::is_directory(built, code))
        return built;
    return {};
}

fs::path userDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "zarvik";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / ".local" / "share" / "zarvik";
}

} // namespace zk
