#pragma once
// Opens a file in the application the desktop associates with it. The
// application installs an opener (the GUI layer); tests install fakes.

#include "Platform/Foundation/Error.h"

#include <filesystem>

namespace zk {

class FileOpener {
public:
    virtual ~FileOpener() = default;

    // False with the reason when the file could not be handed over.
    virtual bool openFile(const std::filesystem::path& path, Error* error) = 0;
};

} // namespace zk
