#pragma once
// Helpers of the import tests: a scratch folder, the template plan package
// and the MPP files of the shared data.

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zk::test {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "mppimport-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The application's factory template "Empty Plan", from which imports start.
inline fs::path templatePackage()
{
    return fs::path(ZK_FACTORY_TEMPLATE);
}

inline std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every MPP file of the shared data, sorted; empty when the data is absent.
inline std::vector<fs::path> sharedMppFiles()
{
    std::vector<fs::path> files;
    for (const char* name : {"mpp", "mpp-more"}) {
        fs::path folder = fs::path(ZK_SHARED_TESTDATA_DIR) / name;
        std::error_code code;
        if (!fs::is_directory(folder, code))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".mpp")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zk::test
