#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

int lookup(int granularity)
{
    if (granularity < 3)
        return granularity;
    ZK_NOT_REACHED("unknown granularity " + std::to_string(granularity));
    return -1;
}

TEST(Diagnostics, NotReachedLogsWhereAndCarriesOn)
{
    ScopedLogCapture log;
    EXPECT_EQ(lookup(7), -1);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].message.find("DiagnosticsTests.cpp:"), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[0].message.find("unknown granularity 7"), std::string::npos);

    log.clear();
    LogLevel saved = minimumLogLevel();
    setMinimumLogLevel(LogLevel::Warning);
    logInfo("quiet");
    logWarning("loud");
    setMinimumLogLevel(saved);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "loud");
}

TEST(DiagnosticsDeathTest, AssertStopsTheProgramWithItsCondition)
{
    int items = 0;
    EXPECT_DEATH(ZK_ASSERT(items > 0, "a plan has items"), "items > 0.*a plan has items");
}

TEST(StringTable, TranslationsPerTableWithTheKeyAsFallback)
{
    StringTable::registerTable("TestTable", {{"Set Effort", "Aufwand setzen"}});
    StringTable::registerTable("TestTable", {{"Exact", "Genau"}});
    EXPECT_EQ(ZK_LOCALIZED("Set Effort", "TestTable"), "Aufwand setzen");
    EXPECT_EQ(localizedString("Exact", "TestTable"), "Genau");
    EXPECT_EQ(localizedString("Hours", "TestTable"), "Hours");
    EXPECT_EQ(localizedString("Set Effort", "OtherTable"), "Set Effort");
}

} // namespace
