#pragma once
// Helpers of the MPP importer tests: small compound files made with our
// writer in a scratch folder, opened again for reading.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk::test {

using Bytes = std::vector<uint8_t>;

inline void putInt(Bytes& b, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

inline void putText(Bytes& b, const std::string& text)
{
    b.insert(b.end(), text.begin(), text.end());
}

// A compound file in a scratch folder with the given root streams, reopened
// for reading. The folder goes with the object.
class ScratchCompoundFile {
public:
    explicit ScratchCompoundFile(const std::map<std::u32string, Bytes>& streams)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mppimp-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        std::string path = (folder_ / "file.mpp").string();
        {
            Ref<SSLRoot> writing = SSLRoot::forWritingToFile(path.c_str());
            Ref<SSLStorage> top = writing->rootStorage();
            for (const auto& [name, bytes] : streams)
                top->createChildStreamWithName(name)->writeBuffer(bytes.data(), int32_t(bytes.size()));
            EXPECT_TRUE(writing->finishWriting());
        }
        root_ = make<SSLRoot>(path.c_str());
        EXPECT_EQ(root_->lastError(), 0);
    }
    ~ScratchCompoundFile()
    {
        root_.reset();
        std::filesystem::remove_all(folder_);
    }

    SSLRoot& root() { return *root_; }
    Ref<SSLStream> stream(const std::u32string& name) { return root_->rootStorage()->childStreamWithName(name); }

private:
    std::filesystem::path folder_;
    Ref<SSLRoot> root_;
};

// The folders of real MPP files (and the MSPDI saves beside them) in the
// shared test data: the reference set and the files met since.
inline std::vector<std::filesystem::path> realMppFolders()
{
    std::vector<std::filesystem::path> folders;
    for (const char* name : {"mpp", "mpp-more"})
        if (std::filesystem::path folder = std::filesystem::path(ZK_SHARED_TESTDATA_DIR) / name;
            std::filesystem::is_directory(folder))
            folders.push_back(folder);
    return folders;
}

// Every file below those folders, sorted; empty when the shared data is
// absent (the caller skips with realMppFilesMissing()).
inline std::vector<std::filesystem::path> realMppFiles()
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& folder : realMppFolders())
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The bodies of every <element>...</element> block of an XML text, in order.
// Found by plain search: a regular expression over a large save recurses
// once per character and can run out of stack.
inline std::vector<std::string> xmlBlocks(const std::string& xml, const std::string& element)
{
    std::vector<std::string> found;
    const std::string open = "<" + element + ">", close = "</" + element + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        size_t begin = at + open.size();
        size_t end = xml.find(close, begin);
        if (end == std::string::npos)
            break;
        found.push_back(xml.substr(begin, end - begin));
        at = end + close.size();
    }
    return found;
}

// The text of the first <name>text</name> of an XML text whose text holds no
// element, entities kept. Plain search, for the reason above; the tests ask
// for thousands of fields per file.
inline std::optional<std::string> xmlField(const std::string& xml, const std::string& name)
{
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t begin = at + open.size();
        const size_t end = xml.find('<', begin);
        if (end == std::string::npos)
            break;
        if (xml.compare(end, close.size(), close) == 0)
            return xml.substr(begin, end - begin);
    }
    return std::nullopt;
}

inline std::string realMppFilesMissing()
{
    return "No MPP reference files in " + std::string(ZK_SHARED_TESTDATA_DIR) + "/mpp or mpp-more; skipped.";
}

} // namespace zk::test
