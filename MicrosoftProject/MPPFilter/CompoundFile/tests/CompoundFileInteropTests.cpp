// Our files read by independent readers (Python's olefile, libgsf's gsf
// tool), and files of an independent writer (tests/data/make_cfb.py) read by
// ours. Skipped where the tools are absent.

#include "MicrosoftProject/MPPFilter/CompoundFile/tests/CompoundFileTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace zk;
using namespace zk::test;

namespace {

// Stream paths and sizes; the last name is the stream's, its content the
// pattern of that name. Sizes straddle the mini-stream cutoff and the large
// one needs DIFAT sectors.
const std::vector<std::pair<std::string, size_t>> kOurStreams = {
    {"Props", 700},         {"Empty", 0},
    {"TBkndTask/FixedMeta", 4095}, {"TBkndTask/FixedData", 4096},
    {"TBkndTask/Var2Data", 9000},  {"TBkndTask/Deeper/VarMeta", 1},
    {"   114/Fixed2Data", 64},     {"Large", 7700000},
};

std::string lastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void writeOurFile(const std::string& path)
{
    Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
    std::map<std::string, Ref<SSLStorage>> storages{{"", root->rootStorage()}};
    for (const auto& [streamPath, size] : kOurStreams) {
        std::string parent;
        size_t from = 0, slash;
        while ((slash = streamPath.find('/', from)) != std::string::npos) {
            std::string next = streamPath.substr(0, slash);
            if (!storages.count(next))
                storages[next] = storages[parent]->createChildStorageWithName(W(lastComponent(next)));
            parent = next;
            from = slash + 1;
        }
        Bytes bytes = pattern(lastComponent(streamPath), size);
        Ref<SSLStream> s = storages[parent]->createChildStreamWithName(W(lastComponent(streamPath)));
        ASSERT_TRUE(s->writeBuffer(bytes.data(), int32_t(bytes.size())));
    }
    ASSERT_TRUE(root->finishWriting());
}

class OurFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new ScratchFolder;
        path_ = folder_->file("ours.cfb");
        writeOurFile(path_);
    }
    static void TearDownTestSuite() { delete folder_; }
    static ScratchFolder* folder_;
    static std::string path_;
};
ScratchFolder* OurFile::folder_ = nullptr;
std::string OurFile::path_;

} // namespace

TEST_F(OurFile, ReadByOlefile)
{
    std::string python = pythonWithOlefile();
    if (python.empty())
        GTEST_SKIP() << "Python's olefile is not installed";
    const char* script = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for entry in ole.listdir(streams=True, storages=False):
    name = entry[-1]
    data = ole.openstream(entry).read()
    expected = bytes(((i * 7 + len(name)) & 0xFF) for i in range(len(data)))
    print("/".join(entry), len(data), "ok" if data == expected else "DIFFERENT")
)";
    std::string out;
    ASSERT_EQ(runProgram({python, "-c", script, path_}, &out), 0) << out;
    for (const auto& [streamPath, size] : kOurStreams)
        EXPECT_NE(out.find(streamPath + " " + std::to_string(size) + " ok\n"), std::string::npos)
            << streamPath << " in:\n" << out;
}

TEST_F(OurFile, ReadByGsf)
{
    if (!gsfAvailable())
        GTEST_SKIP() << "libgsf's gsf tool is not installed";
    std::string listing;
    ASSERT_EQ(runProgram({"gsf", "list", path_}, &listing), 0);
    for (const auto& [streamPath, size] : kOurStreams) {
        std::ostringstream line;
        line << std::to_string(size) << " " << streamPath << "\n";
        EXPECT_NE(listing.find(line.str()), std::string::npos) << streamPath << " in:\n" << listing;
        if (size == 0)
            continue;
        std::string content;
        ASSERT_EQ(runProgram({"gsf", "cat", path_, streamPath}, &content), 0) << streamPath;
        Bytes expected = pattern(lastComponent(streamPath), size);
        EXPECT_EQ(Bytes(content.begin(), content.end()), expected) << streamPath;
    }
}

TEST(CompoundFileInterop, FilesOfAnIndependentWriterReadBack)
{
    std::string python = pythonWithOlefile();
    if (python.empty() && runProgram({"python3", "-c", "pass"}) != 0)
        GTEST_SKIP() << "no Python 3 to run tests/data/make_cfb.py";
    if (python.empty())
        python = "python3";
    const std::vector<std::pair<std::string, size_t>> content = {
        {"Small", 100},     {"Big", 10000},  {"Exact", 4096},           {"Empty", 0},
        {"Sub/Inner", 5000}, {"Sub/Tiny", 3}, {"Sub/Deeper/Last", 4095},
    };
    ScratchFolder folder;
    for (int shift : {9, 12}) {
        std::string path = folder.file("theirs" + std::to_string(shift) + ".cfb");
        ASSERT_EQ(runProgram({python, std::string(ZK_TEST_DATA_DIR) + "/make_cfb.py", path, std::to_string(shift)}), 0);
        Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
        ASSERT_EQ(root->lastError(), 0) << "sector shift " << shift;
        EXPECT_EQ(root->sectorSize(), 1u << shift);
        Ref<SSLStorage> top = root->rootStorage();
        EXPECT_EQ(top->childCount(), 5);
        for (const auto& [streamPath, size] : content) {
            Ref<SSLStorage> storage = top;
            std::string rest = streamPath;
            for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1))
                storage = storage->childStorageWithName(W(rest.substr(0, slash)));
            ASSERT_TRUE(storage) << streamPath;
            Ref<SSLStream> s = storage->childStreamWithName(W(rest));
            ASSERT_TRUE(s) << streamPath << " with sector shift " << shift;
            EXPECT_EQ(readAll(*s), pattern(rest, size)) << streamPath << " with sector shift " << shift;
        }
    }
}
