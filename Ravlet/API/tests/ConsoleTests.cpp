// The console from script and from native code.
#include "Ravlet/API/tests/BuiltInFixture.h"

namespace zk::Ravlet::test {

namespace {

using ConsoleMarker = Console::Marker;

class RecordingObserver : public ConsoleObserver {
public:
    explicit RecordingObserver(bool shows) : shows_(shows) {}
    bool didAppend(ConsoleMarker marker, const std::string& text) override
    {
        appended.push_back({marker, text});
        return shows_;
    }
    void didClear() override { ++clears; }

    std::vector<Console::Entry> appended;
    int clears = 0;

private:
    bool shows_;
};

} // namespace

TEST_F(ScriptAPITest, ConsoleEntryTexts)
{
    eval("console.log('a');"
         "console.log('a', 'b');"
         "console.log('a', null, undefined);"
         "console.info(true, false, 1, 0);"
         "console.warn('');"
         "function f() {} console.error(f, function () {});"
         "console.log([1, 2], {});"
         "console.log({ toString: function () { throw new Error('no') } });");
    std::vector<Console::Entry> expected{
        {ConsoleMarker::log, "a"},
        {ConsoleMarker::log, "a b"},
        {ConsoleMarker::log, "a null null"},
        {ConsoleMarker::info, "true false 1 0"},
        {ConsoleMarker::warn, ""},
        {ConsoleMarker::error, "function f() {...} function () {...}"},
        {ConsoleMarker::log, "1,2 [object Object]"},
    };
    ASSERT_EQ(console->entries().size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(console->entries()[i], expected[i]) << i;
    EXPECT_EQ(console->entries().back().text.rfind("JSValue<", 0), 0u) << console->entries().back().text;
}

TEST_F(ScriptAPITest, ConsoleRefusesAMissingMessage)
{
    for (const char* call : {"console.log()", "console.log(null)", "console.warn(undefined, 1)"})
        EXPECT_NE(message(call).find("requires a non-null value"), std::string::npos) << call;
    EXPECT_EQ(message("console.log()"), "Function Console.log argument \"message\" at index 0 requires a non-null value");
    EXPECT_TRUE(console->entries().empty());
}

TEST_F(ScriptAPITest, ConsoleUnseenMarkerRisesWithSeverity)
{
    auto observer = std::make_shared<RecordingObserver>(false);
    console->setObserver(observer);
    struct Step {
        const char* script;
        std::optional<ConsoleMarker> unseen;
    } steps[] = {
        {"console.info('i')", ConsoleMarker::info}, {"console.log('l')", ConsoleMarker::info},  {"console.warn('w')", ConsoleMarker::warn},
        {"console.error('e')", ConsoleMarker::error}, {"console.warn('w')", ConsoleMarker::error}, {"console.info('i')", ConsoleMarker::error},
    };
    for (const Step& s : steps) {
        eval(s.script);
        EXPECT_EQ(console->markerFromUnseenLines(), s.unseen) << s.script;
    }
    EXPECT_EQ(observer->appended.size(), 6u);
    console->markAllLinesAsSeen();
    EXPECT_FALSE(console->markerFromUnseenLines());

    eval("console.error('x'); console.clear()");
    EXPECT_FALSE(console->markerFromUnseenLines());
    EXPECT_TRUE(console->entries().empty());
    eval("console.clear()");
    EXPECT_EQ(observer->clears, 2);

    auto showing = std::make_shared<RecordingObserver>(true);
    console->setObserver(showing);
    eval("console.error('seen')");
    EXPECT_FALSE(console->markerFromUnseenLines());
}

TEST_F(ScriptAPITest, ConsoleMarkersAndNativeEntries)
{
    EXPECT_EQ(Console::markerFromRawText("Warning"), ConsoleMarker::warn);
    for (const char* text : {"warn", "WARNING", ""})
        EXPECT_FALSE(Console::markerFromRawText(text)) << text;
    for (ConsoleMarker m : {ConsoleMarker::currentInput, ConsoleMarker::evaluatedInput, ConsoleMarker::output, ConsoleMarker::log, ConsoleMarker::info,
                     ConsoleMarker::warn, ConsoleMarker::error})
        EXPECT_EQ(Console::markerFromRawText(Console::rawText(m)), m);

    console->appendEntry(ConsoleMarker::output, NativeValue("Total:"), {NativeValue(3.0), NativeValue(true), std::nullopt});
    ASSERT_EQ(console->entries().size(), 1u);
    EXPECT_EQ(console->entries()[0].text, "Total: 3 true null");
    // The runtime's own warnings land in the console too.
    runtime->appendConsoleEntry("careful", RuntimeConsole::Marker::warn);
    EXPECT_EQ(console->entries().back(), (Console::Entry{ConsoleMarker::warn, "careful"}));
}

} // namespace zk::Ravlet::test
