#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace zk;
namespace fs = std::filesystem;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zk-defaults-" + std::to_string(std::random_device()()));
        file = dir / "zarvik" / "defaults.plist";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string contents(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path dir, file;
};

TEST_F(UserDefaultsTest, UserValuesSurviveARestartAndShadowRegisteredOnes)
{
    {
        UserDefaults defaults(file);
        defaults.registerDefaults({{"DisplayPercentagesInAssignments", true}, {"Zoom", 1.5}});
        EXPECT_TRUE(defaults.boolForKey("DisplayPercentagesInAssignments"));
        defaults.setObject(false, "DisplayPercentagesInAssignments");
        defaults.setObject("/home/ann/plans", "ZKLastAttachmentDirectory");
        defaults.setObject(ValueArray{1, 2}, "Recent");
        defaults.setObject(7, "Temporary");
        defaults.removeObjectForKey("Temporary");
        EXPECT_FALSE(defaults.boolForKey("DisplayPercentagesInAssignments"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    UserDefaults reread(file);
    EXPECT_EQ(reread.objectForKey("DisplayPercentagesInAssignments"), Value(false));
    EXPECT_EQ(reread.stringForKey("ZKLastAttachmentDirectory"), "/home/ann/plans");
    EXPECT_EQ(reread.objectForKey("Recent"), Value(ValueArray{1, 2}));
    EXPECT_TRUE(reread.objectForKey("Temporary").isNull());
    EXPECT_TRUE(reread.objectForKey("Zoom").isNull()) << "registered defaults are not saved";
}

TEST_F(UserDefaultsTest, TypedReadsConvert)
{
    UserDefaults defaults(fs::path{});
    defaults.registerDefaults({{"yes", "YES"}, {"text42", " 42 "}, {"real", 2.75}, {"int", 3}, {"word", "pear"}});
    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_FALSE(defaults.boolForKey("word"));
    EXPECT_EQ(defaults.integerForKey("text42"), 42);
    EXPECT_EQ(defaults.integerForKey("real"), 2);
    EXPECT_EQ(defaults.doubleForKey("int"), 3.0);
    EXPECT_EQ(defaults.integerForKey("word"), 0);
    EXPECT_EQ(defaults.stringForKey("real"), "2.75");
    EXPECT_EQ(defaults.stringForKey("int"), "3");
    EXPECT_EQ(defaults.stringForKey("absent"), "");
}

TEST_F(UserDefaultsTest, ABrokenFileIsReportedOnceAndKeptAside)
{
    for (const char* garbage : {"<?xml version=\"1.0\"?><plist><dict><key>a</key>", "<plist><array/></plist>"}) {
        writeFile(garbage);
        ScopedLogCapture log;
        UserDefaults defaults(file);
        ASSERT_EQ(log.lines().size(), 1u) << garbage;
        EXPECT_TRUE(log.contains("broken"));
        EXPECT_TRUE(defaults.objectForKey("a").isNull());
        defaults.setObject("fresh", "a");
    }
    EXPECT_EQ(contents(fs::path(file) += ".broken"), "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    EXPECT_EQ(contents(fs::path(file) += ".broken-2"), "<plist><array/></plist>");
    EXPECT_EQ(UserDefaults(file).stringForKey("a"), "fresh");
}

TEST(UserDefaultsPath, FollowsXDGConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(UserDefaults::defaultFilePath(), fs::path("/tmp/cfg/zarvik/defaults.plist"));
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    if (const char* home = std::getenv("HOME")) {
        EXPECT_EQ(UserDefaults::defaultFilePath(), fs::path(home) / ".config/zarvik/defaults.plist");
    }
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace

TEST(UserDefaultsNotice, ChangesArePostedOnceAndUnchangedValuesAreNot)
{
    zk::UserDefaults defaults{std::filesystem::path()};
    int notices = 0;
    auto token = zk::NotificationCenter::defaultCenter().addObserver(
        zk::UserDefaultsDidChangeNotification, nullptr, [&](const zk::Notification&) { ++notices; });
    defaults.setObject(zk::Value(3), "Level");
    defaults.setObject(zk::Value(3), "Level");
    defaults.removeObjectForKey("Level");
    defaults.removeObjectForKey("Level");
    defaults.registerDefaults({{"Other", zk::Value(true)}});
    zk::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(notices, 3);
}
