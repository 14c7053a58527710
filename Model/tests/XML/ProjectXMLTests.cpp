#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/tests/PlanFixture.h"

#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <map>

namespace zk::test {
namespace {

std::string textOf(const Data& data) { return std::string(data.begin(), data.end()); }

class ProjectXMLTest : public PlanTest {
protected:
    std::string writeProject(ZKProject& from)
    {
        VFXMLDocument document(ZKProject::xmlElementName());
        Error error;
        EXPECT_TRUE(from.writeContentsXML(document, nullptr, &error)) << error.localizedDescription;
        return document.xmlString();
    }

    // Reads the element into the project, answering the named files from
    // the map and recording what was asked for.
    bool readProject(ZKProject& into, const std::string& xml, const std::map<std::string, std::string>& files,
                     Error* error)
    {
        Ref<VFXMLDocument> document = VFXMLDocument::withString(xml, error);
        if (!document)
            return false;
        VFXMLCursor cursor(document);
        return into.readContentsXML(
            cursor,
            [&](const std::string& filename, Error* error) -> std::optional<Data> {
                asked.push_back(filename);
                auto found = files.find(filename);
                if (found == files.end()) {
                    fail(error, "Zarvik", 0, "missing " + filename);
                    return std::nullopt;
                }
                return Data(found->second.begin(), found->second.end());
            },
            nullptr, error);
    }

    std::vector<std::string> asked;
};

TEST_F(ProjectXMLTest, ProjectElementRoundTrips)
{
    edit([&] {
        project->setTitle("Bridge");
        addTask(0)->setTitle("Pour");
        project->changeUserInfoKeyFrom(std::nullopt, std::string("Cost centre"), typeid(ZKTask));
        project->changeUserInfoKeyFrom(std::nullopt, std::string("Owner"), typeid(ZKResource));
    });
    project->actualScenarioPlaceholder()->setFilename("actual.xml");
    project->setUseFlatNumbering(true);
    project->setShowHeadingNumbers(false);
    project->setCriticalPathSlackLimit(1800);
    project->setMinimumSplitDuration(3600);
    project->setLevelConstrainsCompletionDate(true);
    project->setRescheduleUpdatesSelectedTasks(true);
    project->setPublishOnSave(true);
    project->setSubscribeRefreshMinutes(15);
    project->setSkipQuickLook(true);
    project->setPrintInfo(ValueDictionary{{"copies", Value(2)}});
    project->setDocumentIdentifier(77, "client-a");
    auto filter = make<ZKFilter>();
    filter->setName("Long");
    filter->setPredicate(Predicate::predicateWithFormat("effort > 3600", nullptr));
    project->addFilter(filter);
    settle();

    const std::string first = writeProject(*project);
    EXPECT_EQ(first.find("<project id="), std::string::npos);

    Error error;
    const std::string scenarioXML =
        textOf(*project->actualScenarioPlaceholder()->xmlDataWithError(&error, nullptr, std::nullopt, *project));
    FakeDocument otherDocument;
    Ref<ZKProject> other = make<ZKProject>(&otherDocument);
    ASSERT_TRUE(readProject(*other, first, {{"actual.xml", scenarioXML}}, &error)) << error.localizedDescription;
    EXPECT_EQ(asked, std::vector<std::string>{"actual.xml"});
    ASSERT_EQ(other->scenarioPlaceholders().size(), 1u);
    EXPECT_FALSE(other->scenarioPlaceholders()[0]->scenarioIfLoaded()) << "scenarios load on first use";
    EXPECT_EQ(other->title(), "Bridge");
    EXPECT_EQ(other->taskUserDataKeys(), std::vector<std::string>{"Cost centre"});
    EXPECT_EQ(other->criticalPathSlackLimit(), 1800);
    ASSERT_EQ(other->filters().size(), 1u);
    EXPECT_EQ(other->filters().begin()->second->predicate()->predicateFormat(),
              filter->predicate()->predicateFormat());
    EXPECT_EQ(writeProject(*other), first);

    Ref<ZKScenario> loaded = other->actualScenario();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->rootTask()->countOfChildren(), 1u);
    other->invalidate();
}

TEST_F(ProjectXMLTest, ScenarioFileNamesMustNameOneMemberOfThePlan)
{
    const std::string ok = "<scenario id=\"u1\" name=\"Actual\" filename=\"actual.xml\"/>";
    const char* hostile[] = {"../actual.xml", "sub/actual.xml", "..", "/etc/passwd"};
    for (const char* filename : hostile) {
        SCOPED_TRACE(filename);
        asked.clear();
        const std::string xml = "<project><next-task-id>5</next-task-id>" + ok + "<scenario id=\"u2\" name=\"B\" filename=\"" +
                                filename + "\"/></project>";
        Error error;
        EXPECT_FALSE(readProject(*project, xml, {{"actual.xml", "<scenario/>"}}, &error));
        EXPECT_NE(error.localizedDescription.find(filename), std::string::npos);
        EXPECT_EQ(asked, std::vector<std::string>{"actual.xml"}) << "a hostile name reached the package";
        ASSERT_EQ(project->scenarioPlaceholders().size(), 1u);
        EXPECT_EQ(project->actualScenario(), actual) << "a refused plan replaced the project's scenarios";
    }
}

TEST_F(ProjectXMLTest, AbsentChildrenReadAsTheirDefaults)
{
    project->setMinimumSplitDuration(60);
    project->setLevelUpdatesSelectedTasks(true);
    project->setRescheduleUpdatesSelectedTasks(true);
    project->setPublishOnSave(true);
    Error error;
    ASSERT_TRUE(readProject(*project,
                            "<project><scenario name=\"Plan\" id=\"u9\"/>"
                            "<critical-path-slack>0.1</critical-path-slack><leveling/></project>",
                            {{"Plan.xml", "<scenario/>"}}, &error))
        << error.localizedDescription;
    EXPECT_EQ(asked, std::vector<std::string>{"Plan.xml"}) << "no filename asks for the name with \".xml\"";
    EXPECT_EQ(project->nextTaskId(), 0);
    EXPECT_EQ(project->criticalPathSlackLimit(), double(0.1f)) << "the slack limit is read in single precision";
    EXPECT_FALSE(project->levelUpdatesSelectedTasks()) << "a present, empty leveling turns its flags off";
    EXPECT_EQ(project->minimumSplitDuration(), 60);
    EXPECT_TRUE(project->rescheduleUpdatesSelectedTasks()) << "an absent rescheduling keeps its flag";
    EXPECT_FALSE(project->publishOnSave());
}

TEST_F(ProjectXMLTest, MissingScenarioDocumentFailsTheRead)
{
    Error error;
    EXPECT_FALSE(readProject(*project, "<project><scenario name=\"Gone\" id=\"u1\"/></project>", {}, &error));
    EXPECT_EQ(error.localizedDescription, "missing Gone.xml");
    EXPECT_EQ(project->actualScenario(), actual);
}

TEST_F(ProjectXMLTest, ScenarioWithoutIdentifierLoadsAtOnce)
{
    Error error;
    const std::string scenario = std::string("<scenario xmlns=\"") + ZKPlanXMLNamespace + "\" id=\"from-file\"/>";
    FakeDocument otherDocument;
    Ref<ZKProject> other = make<ZKProject>(&otherDocument);
    ASSERT_TRUE(readProject(*other, "<project><scenario name=\"A\" filename=\"a.xml\"/></project>",
                            {{"a.xml", scenario}}, &error))
        << error.localizedDescription;
    ASSERT_EQ(other->scenarioPlaceholders().size(), 1u);
    EXPECT_TRUE(other->scenarioPlaceholders()[0]->scenarioIfLoaded());
    EXPECT_EQ(other->scenarioPlaceholders()[0]->scenarioUUID(), "from-file");
    other->invalidate();
}

} // namespace
} // namespace zk::test
