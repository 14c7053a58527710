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
#include <map>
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

} // namespace zk::test
