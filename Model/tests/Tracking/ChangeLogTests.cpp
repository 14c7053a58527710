#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Tracking/ZKChangeSet.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

using namespace zk;
using namespace zk::test;

namespace {

class ChangeLog : public PlanTest {
protected:
    static std::string text(const Ref<VFXMLDocument>& doc) { return doc ? doc->xmlString() : std::string(); }

    static Ref<VFXMLDocument> parse(const std::string& xml)
    {
        Error error;
        Ref<VFXMLDocument> doc = VFXMLDocument::withString(xml, &error);
        EXPECT_TRUE(doc) << error.description();
        return doc;
    }

    // A log of another copy, with `body` after the version element.
    static std::string serverLog(const std::string& body, const char* version = "2.1")
    {
        std::string head = std::string("<changelog xmlns=\"") + ZKPlanXMLNamespace + "\">";
        if (version)
            head += std::string("<version>") + version + "</version>";
        return head + body + "</changelog>";
    }

    static std::string nameSet(int64_t resourceId, SystemDate date, const std::string& name,
                               const std::string& attribute = "name")
    {
        const std::string d = xmlString(date);
        return "<resource-change-set user=\"them\" date=\"" + d + "\" timestamp=\"" + d +
               "\"><change idref=\"r" + std::to_string(resourceId) +
               "\" attribute=\"" + attribute + "\" type=\"string\" to=\"" + name + "\"/></resource-change-set>";
    }

    static SystemDate ago(double seconds) { return SystemDate::now().dateByAddingTimeInterval(-seconds); }

    Ref<ZKResource> namedResource(const std::string& name)
    {
        Ref<ZKResource> resource;
        edit([&] { resource = addResource(0); });
        edit([&] { resource->setName(name); });
        return resource;
    }

    // A committed set of `count` attribute differences dated `date`.
    static Ref<VDChangeSet> historicSet(double date, int count, bool resolved = false)
    {
        auto set = make<VDChangeSet>();
        for (int i = 0; i < count; ++i) {
            auto d = make<VDAttributeDifference>(1000 + i, "title", Value("a"), Value("b"));
            d->setResolved(resolved);
            set->addDifference(d);
        }
        set->setUser("me", SystemDate(date));
        return set;
    }
};

} // namespace

TEST_F(ChangeLog, WrittenLogLoadsBackToTheSameLog)
{
    Ref<ZKResource> task = namedResource("Alpha");
    actual->changeTrackingMark();
    edit([&] { task->setName("Beta"); }); // current, written as one more set

    Ref<VFXMLDocument> written = actual->generateChangeLogDataIfModifiedSince(std::nullopt, false, true);
    const std::string first = text(written);
    EXPECT_NE(first.find("<version>2.1</version>"), std::string::npos) << first;
    EXPECT_EQ(first.find("change-truncation-date"), std::string::npos);
    ASSERT_EQ(actual->resourceDifferenceEngine()->historicChangeSets().size(), 1u);

    Error error;
    ASSERT_TRUE(actual->loadChangeLogData(parse(first), &error)) << error.description();
    ASSERT_EQ(actual->resourceDifferenceEngine()->historicChangeSets().size(), 2u);
    actual->resourceDifferenceEngine()->discardChanges();
    EXPECT_EQ(text(actual->generateChangeLogDataIfModifiedSince(std::nullopt, false, true)), first);

    // Nothing after the date: no log.
    EXPECT_FALSE(actual->generateChangeLogDataIfModifiedSince(SystemDate::now().dateByAddingTimeInterval(60), false,
                                                               true));

    // Loading ignores the version; a log that cannot be read leaves history.
    EXPECT_TRUE(actual->loadChangeLogData(parse(serverLog(nameSet(1, SystemDate(5), "x"), "9")), nullptr));
    EXPECT_EQ(actual->resourceDifferenceEngine()->historicChangeSets().size(), 1u);
    EXPECT_FALSE(actual->loadChangeLogData(
        parse(serverLog("<resource-change-set><change idref=\"rx\" attribute=\"name\"/></resource-change-set>")), &error));
    EXPECT_EQ(actual->resourceDifferenceEngine()->historicChangeSets().size(), 1u);
}

TEST_F(ChangeLog, MergeChecksVersionAndClocksBeforeInsertingAnything)
{
    Ref<ZKResource> task = namedResource("Local");
    actual->changeTrackingMark();
    const size_t before = actual->resourceDifferenceEngine()->historicChangeSets().size();
    // The last changes known here: sets merged before are not restamped.
    std::optional<SystemDate> last = ago(3600);
    const std::string set = nameSet(task->objectId(), ago(60), "Server");

    struct Case {
        const char* version;
        bool ok;
    } cases[] = {{"2.2", false}, {"2.1", true}, {nullptr, true}, {"not a number", true}};
    for (const Case& c : cases) {
        Error error;
        EXPECT_EQ(actual->mergeChangeLogData(parse(serverLog(set, c.version)), &last, &error), c.ok)
            << (c.version ? c.version : "none");
        if (!c.ok) {
            EXPECT_EQ(error.domain, "Changelogging");
            EXPECT_EQ(error.code, 1);
            EXPECT_EQ(error.localizedDescription, "Server version 2.2 newer than client can read");
            EXPECT_EQ(actual->resourceDifferenceEngine()->historicChangeSets().size(), before);
        }
    }
    // The server's set went in once, however often it came.
    EXPECT_EQ(actual->resourceDifferenceEngine()->historicChangeSets().size(), before + 1);

    Error error;
    const std::string future = nameSet(task->objectId(), SystemDate::now().dateByAddingTimeInterval(3600), "Late");
    EXPECT_FALSE(actual->mergeChangeLogData(parse(serverLog(future)), nullptr, &error));
    EXPECT_EQ(std::pair(error.domain, error.code), std::pair(std::string("Changelogging"), 2L));
    EXPECT_EQ(actual->resourceDifferenceEngine()->historicChangeSets().size(), before + 1);
    EXPECT_EQ(task->name(), "Local");
}

TEST_F(ChangeLog, MergeAppliesIncomingChangesAndRecordsConflictsThatTheLogKeeps)
{
    Ref<ZKResource> mine = namedResource("Mine");
    Ref<ZKResource> other = namedResource("Other");
    actual->changeTrackingMark();

    std::optional<SystemDate> last = ago(3600);
    const SystemDate incoming = ago(60);
    Error error;
    ASSERT_TRUE(actual->mergeChangeLogData(
        parse(serverLog(nameSet(mine->objectId(), incoming, "Theirs") + nameSet(other->objectId(), ago(50), "o@example.org", "emailAddress"))),
        &last, &error))
        << error.description();
    EXPECT_EQ(mine->name(), "Mine"); // the later local change stands
    EXPECT_EQ(other->emailAddress(), "o@example.org");
    EXPECT_TRUE(actual->hasConflicts());
    ASSERT_TRUE(last);
    EXPECT_GT(*last, incoming);

    const std::string log = text(actual->generateChangeLogDataIfModifiedSince(std::nullopt, false, true));
    const std::string conflict = "<conflict idref=\"r" + std::to_string(mine->objectId()) +
                                 "\" attribute=\"name\" from-change=\"0\" to-change=\"0\" local-change=\"1\"/>";
    EXPECT_NE(log.find(conflict), std::string::npos) << log;

    ASSERT_TRUE(actual->loadChangeLogData(parse(log), &error));
    EXPECT_TRUE(actual->hasConflicts());
    std::string skipped = log;
    skipped.replace(skipped.find("to-change=\"0\""), 13, "to-change=\"-1\"");
    ASSERT_TRUE(actual->loadChangeLogData(parse(skipped), &error));
    EXPECT_FALSE(actual->hasConflicts());
}

TEST_F(ChangeLog, MergeStopsWithoutErrorWhenTheServerLogWasTruncatedAfterTheLastKnownChanges)
{
    const std::string body = "<change-truncation-date>" + xmlString(ago(100)) + "</change-truncation-date>";
    Error error{"earlier", 9};
    std::optional<SystemDate> last = ago(200);
    EXPECT_FALSE(actual->mergeChangeLogData(parse(serverLog(body)), &last, &error));
    EXPECT_FALSE(error.isSet());

    // With no last date, and no local truncation date, the merge goes on
    // and truncates nothing.
    std::optional<SystemDate> none;
    EXPECT_TRUE(actual->mergeChangeLogData(parse(serverLog(body)), &none, &error));
    EXPECT_FALSE(none);
    EXPECT_FALSE(actual->changeTruncationDate());
}

TEST_F(ChangeLog, MergeRestampsLocalSetsToNowKeepingTheirOrder)
{
    VDDifferenceEngine& engine = *actual->metadataDifferenceEngine();
    for (double date : {36000.0, 36000.0, 36300.0})
        engine.addChangeSet(historicSet(date, 1));
    const SystemDate start = SystemDate::now();
    std::optional<SystemDate> last;
    ASSERT_TRUE(actual->mergeChangeLogData(parse(serverLog("")), &last, nullptr));
    const auto& sets = engine.historicChangeSets();
    EXPECT_GE(*sets[0]->date(), start);
    EXPECT_EQ(sets[0]->date(), sets[1]->date());
    EXPECT_NEAR(sets[2]->date()->timeIntervalSinceReferenceDate - sets[1]->date()->timeIntervalSinceReferenceDate,
                0.1, 1e-6);
    EXPECT_EQ(sets[2]->timestamp(), sets[2]->date());
    EXPECT_FALSE(last);
}

TEST_F(ChangeLog, TruncationDropsResolvedHistoryAndOldIncomingSets)
{
    VDDifferenceEngine& engine = *actual->resourceDifferenceEngine();
    engine.addChangeSet(historicSet(100, 3, true));
    engine.addChangeSet(historicSet(150, 1));
    engine.addChangeSet(historicSet(300, 4));
    EXPECT_EQ(actual->totalNontruncatedDifferences(), 8);
    EXPECT_EQ(actual->totalNontruncatedChangeSets(), 3);
    EXPECT_EQ(actual->totalChangesAfterDate(SystemDate(120)), 5);
    EXPECT_EQ(actual->latestChangesDate(), SystemDate(300));

    actual->truncateChangeLogs(SystemDate(200));
    EXPECT_EQ(actual->changeTruncationDate(), SystemDate(200));
    EXPECT_EQ(engine.historicChangeSets().size(), 2u); // the unresolved one before the date stays
    EXPECT_EQ(actual->totalNontruncatedDifferences(), 4);
    EXPECT_EQ(actual->totalNontruncatedChangeSets(), 1);

    const std::string truncated = text(actual->generateChangeLogDataIfModifiedSince(SystemDate(160), true, true));
    EXPECT_NE(truncated.find("<change-truncation-date>" + xmlString(SystemDate(200))), std::string::npos) << truncated;
    EXPECT_EQ(truncated.find("resource-change-set user=\"me\" date=\"" + xmlString(SystemDate(150))), std::string::npos);
    EXPECT_EQ(text(actual->generateChangeLogDataIfModifiedSince(std::nullopt, false, true)).find("change-truncation"),
              std::string::npos);

    const size_t before = engine.historicChangeSets().size();
    ASSERT_TRUE(actual->mergeChangeLogData(
        parse(serverLog(nameSet(1, SystemDate(200), "at") + nameSet(2, SystemDate(201), "after"))), nullptr,
        nullptr));
    ASSERT_EQ(engine.historicChangeSets().size(), before + 1);
    EXPECT_TRUE(std::any_of(engine.historicChangeSets().begin(), engine.historicChangeSets().end(),
                            [](const Ref<VDChangeSet>& s) { return s->timestamp() == SystemDate(201); }));
}

TEST_F(ChangeLog, RollbackUndoesTheChangesAfterTheDate)
{
    Ref<ZKResource> task = namedResource("First");
    actual->changeTrackingMark();
    const SystemDate marked = *actual->latestChangesDate();
    edit([&] { task->setName("Second"); });
    actual->changeTrackingMark();
    edit([&] { actual->rollbackToDate(marked, *actual); });
    EXPECT_EQ(task->name(), "First");
}

TEST(ChangeSetOrder, TimestampThenPriority)
{
    auto set = [](double t, int32_t priority) {
        auto s = make<ZKChangeSet>(nullptr, priority);
        s->setUser("u", SystemDate(t));
        return s;
    };
    std::vector<Ref<ZKChangeSet>> sets = {set(5, 2), set(5, 0), set(4, 2), set(5, 1)};
    std::stable_sort(sets.begin(), sets.end(), ZKChangeSet::lessByTimestampAndPriority);
    std::vector<std::pair<double, int32_t>> order;
    for (const auto& s : sets)
        order.emplace_back(s->timestamp()->timeIntervalSinceReferenceDate, s->sortPriority());
    EXPECT_EQ(order, (std::vector<std::pair<double, int32_t>>{{4, 2}, {5, 0}, {5, 1}, {5, 2}}));
}

TEST_F(ChangeLog, ScenarioSettingsAreOneTrackedObject)
{
    EXPECT_FALSE(actual->attributesSnapshot().count("fixedDate")); // generic dates
    edit([&] { project->setTitle("Plan"); });
    EXPECT_EQ(actual->attributesSnapshot().at("projectTitle"), Value("Plan"));

    const std::vector<std::string> order = actual->orderChangedAttributes(
        {"slackLimit", "hasFixedEndDate", "projectTitle", "projectUserDataKeyString", "namedStyleProps"}, {}, {});
    EXPECT_EQ(order, (std::vector<std::string>{"projectUserDataKeyString", "namedStyleProps", "hasFixedEndDate",
                                               "slackLimit", "projectTitle"}));

    Value merged;
    ASSERT_TRUE(ZKScenario::automaticallyResolve(&merged, ZKScenario::attributeValueForUserDataKeys({"a", "b"}),
                                                 ZKScenario::attributeValueForUserDataKeys({"b", "c"}),
                                                 "taskUserDataKeyString"));
    EXPECT_EQ(ZKScenario::userDataKeysFromAttributeValue(merged), (std::vector<std::string>{"a", "b", "c"}));
    auto baselines = [](std::vector<const char*> uuids) {
        ValueArray info;
        for (const char* uuid : uuids)
            info.push_back(Value(ValueDictionary{{"uuid", Value(uuid)}, {"name", Value(uuid)}}));
        return Value(ValueDictionary{{"info", Value(info)}});
    };
    ASSERT_TRUE(ZKScenario::automaticallyResolve(&merged, baselines({"x", "y"}), baselines({"y", "z"}), "baselineInfo"));
    EXPECT_EQ(merged, baselines({"x", "y", "z"}));
    EXPECT_FALSE(ZKScenario::automaticallyResolve(&merged, Value(1), Value(2), "slackLimit"));
    EXPECT_EQ(ZKScenario::userDataKeysFromAttributeValue(Value("p|q")), (std::vector<std::string>{"p", "q"}));
    EXPECT_TRUE(ZKScenario::userDataKeysFromAttributeValue(Value("")).empty());

    edit([&] {
        actual->applyDifferenceAttribute(ZKScenario::attributeValueForUserDataKeys({"a", "b", "c", "d", "e"}),
                                         "taskUserDataKeyString");
    });
    edit([&] {
        actual->applyDifferenceAttribute(ZKScenario::attributeValueForUserDataKeys({"a", "b"}),
                                         "taskUserDataKeyString");
    });
    EXPECT_EQ(project->taskUserDataKeys(), (std::vector<std::string>{"a", "b"}));
}
