#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQResponder.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MSPXQParser.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

std::vector<MSPXQComponent> parseQuery(std::string_view path)
{
    std::vector<MSPXQComponent> components;
    MSPXQParser::sharedXQParser().parseXQuery(path, components);
    return components;
}

TEST(MSPXQParser, SplitsPathsIntoNamesAndPredicates)
{
    using C = MSPXQComponent;
    struct Case {
        const char* path;
        std::vector<C> components;
    } cases[] = {
        {"Tasks/Task[UID=12]", {{"Tasks", {}}, {"Task", "UID=12"}}},
        {"Calendars/Calendar[Name=\"Standard\"]", {{"Calendars", {}}, {"Calendar", "Name=\"Standard\""}}},
        {"WeekDays/WeekDay[DayType>=1 and DayType<=7]", {{"WeekDays", {}}, {"WeekDay", "DayType>=1 and DayType<=7"}}},
        {"Task[]", {{"Task", ""}}},
        {"//FromDate", {{"/", {}}, {"FromDate", {}}}},
        {"Tasks/Task/", {{"Tasks", {}}, {"Task", {}}, {"/", {}}}},
        {"A//B", {{"A", {}}, {"B", {}}}},
        {"A[B]C[D]", {}},
        {"Ta-sk[x]", {{"Ta-sk[x]", {}}}},
        {"Task[Name=a/b]", {{"Task", "Name="}, {"b]", {}}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseQuery(c.path), c.components) << c.path;
}

class FakeAdapter : public HNMSPIXQAdapter {
public:
    using HNMSPIXQAdapter::HNMSPIXQAdapter;
    using HNMSPIXQAdapter::stringValueForXQuery;
    using HNMSPIXQAdapter::objectsForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override
    {
        if (xquery == "Name")
            return "Design";
        return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
    }
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override
    {
        std::vector<MSPXQComponent> components;
        parseXQuery(xquery, components);
        if (components.size() == 2 && components[0].name == "Tasks")
            return {Value(int64_t(1)), Value(int64_t(2))};
        if (components.size() == 2 && components[0].name == "Empty")
            return {};
        return HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    }
};

class FakeReader : public HNMSPIXQResponder {
public:
    int adaptersMade = 0;

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override
    {
        ++adaptersMade;
        return std::make_unique<FakeAdapter>(this);
    }
};

void expectNotPorted(const Error& error)
{
    EXPECT_EQ(error.domain, kZKMSPGeneralErrorDomain);
    EXPECT_EQ(error.code, 100);
    EXPECT_EQ(error.localizedDescription.rfind("NOT PORTED XQUERY (HNMSPIXQAdapter.cpp [", 0), 0u)
        << error.localizedDescription;
    EXPECT_NE(error.localizedDescription.find("]): Must implement in subclass."), std::string::npos);
}

TEST(HNMSPIXQResponder, ForwardsToItsAdapterAndUnknownNamesAreNotPorted)
{
    Ref<FakeReader> reader = make<FakeReader>();
    Error error;
    EXPECT_EQ(reader->stringValueForXQuery("Name", &error), "Design");
    EXPECT_FALSE(error.isSet());
    EXPECT_EQ(reader->singleObjectForXQuery("Tasks/Task", &error).integerValue(), 1);
    EXPECT_EQ(reader->xqAdapter()->reader(), reader.get());
    EXPECT_EQ(reader->adaptersMade, 1);

    // Empty list: none, and the error is left untouched.
    Error untouched(kZKMSPGeneralErrorDomain, 7, "before");
    EXPECT_TRUE(reader->singleObjectForXQuery("Empty/Thing", &untouched).isNull());
    EXPECT_EQ(untouched.code, 7);

    for (const char* path : {"Title", "./Name", "Task/Name"}) {
        Error e;
        EXPECT_EQ(reader->stringValueForXQuery(path, &e), std::nullopt) << path;
        expectNotPorted(e);
    }
    Error e1, e2, e3;
    EXPECT_EQ(reader->intValueForXQuery("UID", &e1), 0);
    expectNotPorted(e1);
    EXPECT_EQ(reader->stringValueForXQuery("Name", ValueDictionary{}, &e2), std::nullopt);
    expectNotPorted(e2);
    EXPECT_TRUE(reader->singleObjectForXQuery("Tasks/Task", ValueDictionary{}, &e3).isNull());
    expectNotPorted(e3);
}

TEST(HNMSPIXQResponder, WithoutAdapterAnswersNothing)
{
    Ref<HNMSPIXQResponder> reader = make<HNMSPIXQResponder>();
    Error error(kZKMSPGeneralErrorDomain, 7, "before");
    EXPECT_TRUE(reader->objectsForXQuery("Tasks/Task", &error).empty());
    EXPECT_FALSE(reader->boolValueForXQuery("Active", &error));
    EXPECT_EQ(error.code, 7);
}

TEST(HNMSPIXQAdapter, RebuildsSubPaths)
{
    HNMSPIXQAdapter adapter(nullptr);
    std::vector<MSPXQComponent> components;
    adapter.parseXQuery("WeekDays/WeekDay[DayType=1 and DayWorking=1]/WorkingTimes/WorkingTime", components);
    EXPECT_EQ(adapter.stringFromXQComponents(components, 2, 0), "WorkingTimes/WorkingTime");
    EXPECT_EQ(adapter.stringFromXQComponents(components, 0, 2), "WeekDays/WeekDay");
    EXPECT_EQ(adapter.stringFromXQComponents(components, 3, 9), "WorkingTime");
    EXPECT_EQ(adapter.stringFromXQComponents(components, 4, 0), "");
}

} // namespace
} // namespace zk
