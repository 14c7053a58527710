#pragma once
// Where the program finds the files it carries (factory templates, HTML
// report templates): the folder "share/zarvik" beside the folder of the
// running program when installed (it holds "Templates"), else the resource
// folder of the source tree the program was built from.

#include <filesystem>

namespace zk {

// The program's resource folder; empty when neither place exists.
std::filesystem::path applicationResourcesFolder();

// The user's data folder of the program: $XDG_DATA_HOME/zarvik, or
// ~/.local/share/zarvik when that variable is unset or not absolute.
std::filesystem::path userDataFolder();

} // namespace zk
