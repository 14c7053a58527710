#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPCompObjReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIClassFactory.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MppImporterTestSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace zk {
namespace {

using test::Bytes;

const std::u32string kCompObj = U"\x01" "CompObj";

// A CompObj stream: the 28-byte header, then each string with its length
// (the NUL counted); a given length replaces the true one.
Bytes compObj(std::initializer_list<std::pair<std::optional<std::string>, std::optional<int32_t>>> fields)
{
    Bytes b(28, 0);
    for (const auto& [text, length] : fields) {
        std::string t = text.value_or("");
        test::putInt(b, length.value_or(text ? int32_t(t.size() + 1) : 0));
        if (text) {
            test::putText(b, t);
            b.push_back(0);
        }
    }
    return b;
}

TEST(HNMPPCompObjReader, ReadsTheThreeStringsAndHonoursTheirLengths)
{
    struct Case {
        const char* name;
        Bytes stream;
        std::optional<std::string> application, format, programID;
    };
    const Case cases[] = {
        {"plain", compObj({{"Microsoft Project 9.0", {}}, {"MSProject.MPP9", {}}, {"MSProject.Project.9", {}}}),
         "Microsoft Project 9.0", "MSProject.MPP9", "MSProject.Project.9"},
        {"project 4", compObj({{"Microsoft Project 4.0", {}}, {"ignored", {}}}), "Microsoft Project 4.0",
         "MSProject.MPP4", "MSProject.Project.4"},
        {"empty format", compObj({{"Microsoft Project 9.0", {}}, {{}, 0}, {"MSProject.Project.9", {}}}),
         "Microsoft Project 9.0", std::nullopt, "MSProject.Project.9"},
        {"negative user type", compObj({{{}, -5}, {"MSProject.MPP12", {}}, {"P", {}}}), std::nullopt,
         "MSProject.MPP12", "P"},
        // A length far beyond the stream reads the rest and allocates no more.
        {"huge length", compObj({{"Microsoft Project 9.0", {}}, {"MSProject.MPP9", 0x7FFFFFFF}}),
         "Microsoft Project 9.0", "MSProject.MPP9", std::nullopt},
        {"header only", Bytes(20, 0), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        test::ScratchCompoundFile file({{kCompObj, c.stream}});
        HNMPPCompObjReader reader(file.stream(kCompObj));
        EXPECT_EQ(reader.name(), "\x01" "CompObj");
        EXPECT_EQ(reader.applicationName(), c.application) << c.name;
        EXPECT_EQ(reader.fileFormat(), c.format) << c.name;
        EXPECT_EQ(reader.applicationID(), c.programID) << c.name;
    }
}

TEST(HNMSPIClassFactory, ChoosesTheListByFormatAndApplication)
{
    struct Case {
        std::string format, app;
        bool accept;
        int32_t listVersion, appVersion;  // 0: refused
        long code;
        std::string message;
    };
    const Case cases[] = {
        {"MSProject.MPP9", "Microsoft Project 9.0", false, 9, 9, 0, ""},
        {"MSProject.MPP12", "Microsoft Project 12.0", false, 12, 12, 0, ""},
        {"MSProject.MPT12", "Microsoft Project 12.0", false, 12, 12, 0, ""},
        {"MSProject.GLOBAL12", "Microsoft Project 12.0", false, 12, 12, 0, ""},
        {"MSProject.MPP14", "Microsoft.Project 14.0", false, 14, 14, 0, ""},
        {"MSProject.MPP14", "Microsoft.Project 15.0", false, 15, 15, 0, ""},
        {"MSProject.MPP14", "Microsoft.Project 15.0", true, 15, 15, 0, ""},
        {"MSProject.GLOBAL14", "Microsoft.Project 16.0", false, 16, 16, 0, ""},
        {"MSProject.MPP9", "Microsoft Project 12.0", false, 0, 0, kZKMSPFormatDowngradeError,
         "FORMAT DOWNGRADE: File in 'MSProject.MPP9' format was saved by 'Microsoft Project 12.0' app."},
        {"MSProject.MPP9", "Microsoft Project 12.0", true, 9, 12, 0, ""},
        {"MSProject.MPP12", "Microsoft.Project 16.0", false, 0, 0, kZKMSPFormatDowngradeError,
         "FORMAT DOWNGRADE: File in 'MSProject.MPP12' format was saved by 'Microsoft.Project 16.0' app."},
        {"MSProject.MPP12", "Microsoft.Project 16.0", true, 12, 16, 0, ""},
        // An older application than the format is taken like a newer one.
        {"MSProject.MPP14", "Microsoft Project 12.0", true, 14, 12, 0, ""},
        {"MSProject.MPP14", "Microsoft Project 14.0", false, 0, 0, kZKMSPUnsupportedApplicationError,
         "UNSUPPORTED APPLICATION DETECTED: File was saved by 'Microsoft Project 14.0' app."},
        {"MSProject.MPP4", "Microsoft Project 4.0", true, 0, 0, kZKMSPUnsupportedApplicationError,
         "UNSUPPORTED APPLICATION DETECTED: File was saved by 'Microsoft Project 4.0' app."},
        {"MSProject.MPP8", "Microsoft Project 8.0", true, 0, 0, kZKMSPUnsupportedApplicationError,
         "UNSUPPORTED APPLICATION DETECTED: File was saved by 'Microsoft Project 8.0' app."},
        {"MSProject.mpp9", "Microsoft Project 9.0", true, 0, 0, kZKMSPUnsupportedApplicationError,
         "UNSUPPORTED APPLICATION DETECTED: File was saved by 'Microsoft Project 9.0' app."},
    };
    test::ScratchCompoundFile file({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " / " + c.app + (c.accept ? " accepted" : ""));
        Error error;
        Ref<HNMSPIMPPReader> reader = HNMSPIClassFactory::createReaderWithMSProjectFormat(
            c.format, c.app, file.root().rootStorage(), c.accept, &error);
        if (c.listVersion == 0) {
            EXPECT_FALSE(reader);
            EXPECT_EQ(error.domain, kZKMSPGeneralErrorDomain);
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.localizedDescription, c.message);
            continue;
        }
        ASSERT_TRUE(reader);
        EXPECT_FALSE(error.isSet());
        EXPECT_EQ(reader->version(), c.listVersion);
        EXPECT_EQ(reader->MPPPropertyList()->mppVersion(), c.listVersion);
        EXPECT_EQ(reader->appVersion(), c.appVersion);
    }
    // No error slot: refusal still answers null.
    EXPECT_FALSE(HNMSPIClassFactory::createReaderWithMSProjectFormat("MSProject.MPP9", "x", file.root().rootStorage(),
                                                                     false, nullptr));
}

TEST(HNMSPIMPPVersionReader, MakesTheReaderOfTheCompObjVersionAndLogsIt)
{
    test::ScratchCompoundFile file(
        {{kCompObj, compObj({{"Microsoft.Project 15.0", {}}, {"MSProject.MPP14", {}}, {"MSProject.Project.9", {}}})}});
    HNMSPIMPPVersionReader versionReader("file:///tmp/plan.mpp");
    ScopedLogCapture log;
    Error error;
    Ref<HNMSPIMPPReader> reader = versionReader.getMppReader(file.root(), false, &error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->version(), 15);
    EXPECT_TRUE(reader->rootStorage());
    EXPECT_TRUE(log.contains(
        "  Importing MS Project binary document in 'MSProject.MPP14' format created by 'Microsoft.Project 15.0' app."));
}

TEST(HNMSPIMPPVersionReader, RefusesFilesWithoutFormatOrCompObj)
{
    HNMSPIMPPVersionReader versionReader("file:///tmp/plan.mpp");
    {
        // No format: refused with a reason rather than silently.
        test::ScratchCompoundFile file({{kCompObj, compObj({{"Microsoft Project 9.0", {}}, {{}, 0}})}});
        Error error;
        EXPECT_FALSE(versionReader.getMppReader(file.root(), true, &error));
        EXPECT_EQ(error.code, kZKMSPUnsupportedApplicationError);
        EXPECT_EQ(error.localizedDescription,
                  "UNSUPPORTED APPLICATION DETECTED: File was saved by 'Microsoft Project 9.0' app.");
    }
    test::ScratchCompoundFile file({{U"Other", Bytes(8, 0)}});
    try {
        versionReader.getMppReader(file.root(), true, nullptr);
        FAIL() << "a file without CompObj was read";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Error 11 getting \x01" "CompObj stream");
    }
}

// A root props stream in the MPP property-list form with one single-byte
// property.
Bytes propsWithByte(int32_t property, uint8_t value)
{
    Bytes b(12, 0);
    b.push_back(1);  // one item
    b.insert(b.end(), 3, 0);
    test::putInt(b, 1);
    test::putInt(b, property);
    test::putInt(b, 1);
    b.push_back(value);
    b.push_back(0);  // padding to an even size
    return b;
}

// A file saved with a password keeps its objects unreadable: it is refused
// with an error that says so, in every format, rather than read as an empty
// or broken plan.
TEST(HNMSPIClassFactory, RefusesPasswordProtectedFiles)
{
    constexpr int32_t kPasswordFlag = 0x35400000;
    struct Case {
        std::u32string propsName;
        std::string format, app;
        uint8_t flag;
    };
    const Case cases[] = {
        {U"Props9", "MSProject.MPP9", "Microsoft Project 9.0", 1},
        {U"Props12", "MSProject.MPP12", "Microsoft Project 12.0", 1},
        {U"Props14", "MSProject.MPP14", "Microsoft.Project 15.0", 1},
        {U"Props9", "MSProject.MPP9", "Microsoft Project 9.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " flag " + std::to_string(c.flag));
        test::ScratchCompoundFile file({{c.propsName, propsWithByte(kPasswordFlag, c.flag)}});
        Error error;
        Ref<HNMSPIMPPReader> reader =
            HNMSPIClassFactory::createReaderWithMSProjectFormat(c.format, c.app, file.root().rootStorage(), true, &error);
        if (c.flag == 0) {
            EXPECT_TRUE(reader);
            EXPECT_FALSE(error.isSet());
            continue;
        }
        EXPECT_FALSE(reader);
        EXPECT_EQ(error.domain, kZKMSPGeneralErrorDomain);
        EXPECT_EQ(error.code, kZKMSPPasswordProtectedError);
        EXPECT_EQ(error.localizedDescription, "PASSWORD PROTECTED: File is protected by a password and cannot be read.");
    }
}

TEST(HNMSPIMPPReader, NeedsItsStorageAndList)
{
    test::ScratchCompoundFile file({});
    try {
        HNMSPIMPPReader reader(nullptr, &HNMSPIMPP9PropertyList::shared(), 9);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Input stuctured storage is not specified for this reader.");
    }
    try {
        HNMSPIMPPReader reader(file.root().rootStorage(), nullptr, 9);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Property List class is not specified for this reader.");
    }
}

} // namespace
} // namespace zk
