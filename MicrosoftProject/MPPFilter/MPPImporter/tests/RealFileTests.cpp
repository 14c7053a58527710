// Version detection and the property lists' names, parameters and item
// sizes, checked against MPP files saved by MS Project 98 to 2019.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace zk {
namespace {

namespace fs = std::filesystem;

struct SampleFile {
    fs::path path;
    bool refusedByName;   // a leading "X"
    int32_t format;       // the N of "mppN"
    int32_t application;  // the version of the MS Project that saved it
};

std::vector<SampleFile> sampleFiles()
{
    // MS Project 2000 to 2003 all call themselves version 9.
    const std::map<std::string, int32_t> applications = {{"98", 8},    {"2000", 9},  {"2002", 9},  {"2003", 9},
                                                         {"2007", 12}, {"2010", 14}, {"2013", 15}, {"2016", 16},
                                                         {"2019", 16}};
    const std::regex name("(X?).*-project(\\d+)-mpp(\\d+)\\.mpp");
    std::vector<SampleFile> files;
    for (const fs::path& path : test::realMppFiles()) {
        std::smatch m;
        std::string leaf = path.filename().string();
        if (!std::regex_match(leaf, m, name))
            continue;
        files.push_back({path, m[1] == "X", std::stoi(m[3]), applications.at(m[2])});
    }
    return files;
}

class RealMPPFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = sampleFiles();
        if (files.empty())
            GTEST_SKIP() << test::realMppFilesMissing();
    }
    std::vector<SampleFile> files;
};

TEST_F(RealMPPFiles, VersionDetectionAcceptsOrRefusesEachFile)
{
    for (const SampleFile& f : files) {
        SCOPED_TRACE(f.path.filename().string());
        Ref<SSLRoot> root = make<SSLRoot>(f.path.c_str());
        ASSERT_EQ(root->lastError(), 0);
        HNMSPIMPPVersionReader versionReader("file://" + f.path.string());
        for (bool accept : {false, true}) {
            Error error;
            Ref<HNMSPIMPPReader> reader = versionReader.getMppReader(*root, accept, &error);
            if (f.refusedByName || f.format == 8) {
                EXPECT_FALSE(reader);
                EXPECT_EQ(error.code, kZKMSPUnsupportedApplicationError);
                EXPECT_EQ(error.localizedDescription,
                          "UNSUPPORTED APPLICATION DETECTED: File was saved by 'Microsoft Project 8.0' app.");
                continue;
            }
            bool ownList = f.format == 14 && f.application >= 15;
            if (!accept && !ownList && f.application != f.format) {
                EXPECT_FALSE(reader);
                EXPECT_EQ(error.code, kZKMSPFormatDowngradeError);
                EXPECT_NE(error.localizedDescription.find("'MSProject.MPP" + std::to_string(f.format) + "'"),
                          std::string::npos)
                    << error.localizedDescription;
                continue;
            }
            ASSERT_TRUE(reader) << error.description();
            EXPECT_EQ(reader->version(), ownList ? f.application : f.format);
            EXPECT_EQ(reader->appVersion(), f.application);
        }
    }
}

// Every MPP file of the shared data either reads into a plan with tasks or is
// refused with an error that names the reason: the MPP 8 files as an
// unsupported application, the password-protected ones as protected. None
// stops the import with an exception.
TEST(RealMPPFileSet, EveryFileReadsOrIsRefusedWithAReason)
{
    int read = 0, protectedFiles = 0;
    for (const fs::path& path : test::realMppFiles()) {
        if (path.extension() != ".mpp")
            continue;
        SCOPED_TRACE(path.filename().string());
        Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
        ASSERT_EQ(root->lastError(), 0);
        Error error;
        Ref<HNMSPIMPPReader> reader;
        try {
            reader = HNMSPIMPPVersionReader(path.string()).getMppReader(*root, true, &error);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "refused without a reason to show: " << e.what();
            continue;
        }
        // The test data names its protected files so.
        const bool protectedByName = path.filename().string().find("password") != std::string::npos;
        if (!reader) {
            EXPECT_TRUE(error.code == kZKMSPUnsupportedApplicationError || error.code == kZKMSPPasswordProtectedError)
                << error.localizedDescription;
            EXPECT_EQ(error.code == kZKMSPPasswordProtectedError, protectedByName) << error.localizedDescription;
            protectedFiles += error.code == kZKMSPPasswordProtectedError;
            continue;
        }
        EXPECT_FALSE(protectedByName);
        ASSERT_TRUE(reader->projectReader());
        ASSERT_TRUE(reader->projectReader()->taskReader());
        EXPECT_FALSE(reader->projectReader()->taskReader()->uniqueIDs().value_or(std::vector<int32_t>{}).empty());
        ++read;
    }
    if (read == 0)
        GTEST_SKIP() << test::realMppFilesMissing();
    if (fs::is_directory(fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp-more")) {
        EXPECT_GE(protectedFiles, 2);
    }
}

// The first 32-bit word of a stream, or none when it is shorter.
std::optional<uint32_t> firstWord(const Ref<SSLStream>& stream)
{
    if (!stream || stream->bytesAvailable() < 4)
        return std::nullopt;
    return stream->readUInt();
}

TEST_F(RealMPPFiles, PropertyListsFindTheStreamsTheyName)
{
    using ParamsOperation = void (HNMSPIMPPPropertyList::*)(MPPDataStreamParams*) const;
    const std::pair<std::u32string, ParamsOperation> storages[] = {
        {U"TBkndAssn", &HNMSPIMPPPropertyList::assignmentDataStreamParams},
        {U"TBkndCal", &HNMSPIMPPPropertyList::calendarDataStreamParams},
        {U"TBkndCons", &HNMSPIMPPPropertyList::constraintDataStreamParams},
        {U"TBkndOutlCode", &HNMSPIMPPPropertyList::outlcodeDataStreamParams},
        {U"TBkndRsc", &HNMSPIMPPPropertyList::resourceDataStreamParams},
        {U"TBkndTask", &HNMSPIMPPPropertyList::taskDataStreamParams},
    };
    int checked = 0;
    for (const SampleFile& f : files) {
        if (f.refusedByName || f.format == 8)
            continue;
        SCOPED_TRACE(f.path.filename().string());
        Ref<SSLRoot> root = make<SSLRoot>(f.path.c_str());
        Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(f.path.string()).getMppReader(*root, true, nullptr);
        ASSERT_TRUE(reader);
        const HNMSPIMPPPropertyList& list = *reader->MPPPropertyList();
        Ref<SSLStorage> top = reader->rootStorage();
        EXPECT_TRUE(top->childStreamWithName(list.ole2PropsName()));
        EXPECT_TRUE(top->childStreamWithName(list.ole2PSummaryInfoName()));
        EXPECT_TRUE(top->childStreamWithName(list.ole2DocSummaryInfoName()));
        EXPECT_TRUE(top->childStorageWithName(list.ole2AppDirectoryName()));
        Ref<SSLStorage> data = top->childStorageWithName(list.ole2DataDirectoryName());
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->childStreamWithName(U"Props"));
        for (const auto& [name, operation] : storages) {
            SCOPED_TRACE(SSL::stringWithWCharStr(name));
            Ref<SSLStorage> storage = data->childStorageWithName(name);
            ASSERT_TRUE(storage);
            MPPDataStreamParams params;
            (list.*operation)(&params);
            if (params.hasFixedStream) {
                Ref<SSLStream> meta = storage->childStreamWithName(U"FixedMeta");
                EXPECT_TRUE(storage->childStreamWithName(U"FixedData"));
                EXPECT_EQ(firstWord(meta), uint32_t(params.fixed.metaStreamMagicNumber));
                // A 16-byte header with the item count at byte 8, then the items.
                uint32_t size = meta->bytesAvailable() + 4;
                meta->seekFromStart(8);
                uint32_t count = meta->readUInt();
                EXPECT_EQ(size, 16 + count * uint32_t(params.fixed.metaStreamItemSize)) << "count " << count;
            }
            if (params.hasFixed2Stream) {
                EXPECT_EQ(firstWord(storage->childStreamWithName(U"Fixed2Meta")),
                          uint32_t(params.fixed2.metaStreamMagicNumber));
                EXPECT_TRUE(storage->childStreamWithName(U"Fixed2Data"));
            }
            if (params.hasVarStream) {
                EXPECT_EQ(firstWord(storage->childStreamWithName(U"VarMeta")),
                          uint32_t(params.var.metaStreamMagicNumber));
                EXPECT_TRUE(storage->childStreamWithName(U"Var2Data"));
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace zk
