#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Style/VSStyleAttribute.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace zk;
using zk::test::PlanTest;

namespace {

class ItemContentXMLTest : public PlanTest {
protected:
    template <class Item>
    static std::string writtenItem(Item& item, bool freezeDried = false)
    {
        Ref<VFXMLDocument> document = make<VFXMLDocument>(Item::xmlElementName());
        if (freezeDried)
            document->setUserObject(Value(true), ZKFreezeDriedComputeXMLFlag);
        item.writeContentsXML(*document, nullptr, nullptr);
        return document->xmlString();
    }

    // Reads an item element's text into the item, as its list reader does.
    template <class Item>
    static void readItem(const std::string& xml, Item& item)
    {
        Error error;
        Ref<VFXMLDocument> document = VFXMLDocument::withString(xml, &error);
        ASSERT_TRUE(document) << error.localizedDescription;
        VFXMLCursor cursor = document->cursor();
        EXPECT_TRUE(item.readContentsXML(cursor, nullptr, nullptr));
    }

    Ref<ZKScenario> baseline()
    {
        Ref<ZKScenario> scenario = make<ZKScenario>();
        edit([&] {
            project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 1);
            scenario->setProject(project.get());
        });
        settle();
        return scenario;
    }
};

TEST_F(ItemContentXMLTest, NoteAttachmentsAndUserDataRoundTrip)
{
    const std::filesystem::path attachedFile =
        std::filesystem::temp_directory_path() / ("zk-item-content-" + std::to_string(::getpid()) + ".txt");
    { std::ofstream(attachedFile) << "plan"; }
    Ref<ZKTask> task;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->setNotes(Value(std::string("  indented\nline <two> & more  ")));
        task->setUserData(std::string("a b"), "Owner");
        task->setUserData(std::string("7"), "Cost centre");
        task->addAttachment(make<ZKAttachment>(attachedFile));
    });
    settle();
    const std::string xml = writtenItem(*task);
    EXPECT_NE(xml.find("id=\"" + task->idRefString() + "\""), std::string::npos);

    Ref<ZKTask> copy;
    edit([&] { copy = addTask(ZKTask::StandardTask); });
    readItem(xml, *copy);
    EXPECT_EQ(copy->noteString(), task->noteString());
    EXPECT_EQ(copy->userData(), task->userData());
    ASSERT_EQ(copy->attachments().size(), 1u);
    EXPECT_EQ(copy->attachments()[0]->externalPath(), std::optional<std::string>(attachedFile.string()));
    EXPECT_EQ(copy->attachments()[0]->attachee().get(), copy.get());
    ASSERT_TRUE(copy->notes());
    EXPECT_TRUE(copy->notes()->hasDelegate(copy.get()));

    // A background copy needs neither notes nor attachments; user data stays.
    const std::string frozen = writtenItem(*task, true);
    EXPECT_EQ(frozen.find("<note>"), std::string::npos);
    EXPECT_EQ(frozen.find("<attachment"), std::string::npos);
    EXPECT_NE(frozen.find("<user-data>"), std::string::npos);
    EXPECT_NE(frozen.find("<key>Cost centre</key>"), std::string::npos);
    std::filesystem::remove(attachedFile);
}

TEST_F(ItemContentXMLTest, UserDataPairsWithoutValueAreDropped)
{
    Ref<ZKTask> task;
    edit([&] { task = addTask(ZKTask::StandardTask); });
    readItem("<task><note/><user-data><key>kept</key><string>yes</string><key>empty</key><string/>"
             "<key>lone</key></user-data></task>",
             *task);
    ASSERT_TRUE(task->userData());
    EXPECT_EQ(*task->userData(), (ZKObject::UserData{{"kept", "yes"}}));
    EXPECT_FALSE(task->hasNote());
}

TEST_F(ItemContentXMLTest, StyleAppliesOnlyToTheActualScenario)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->style()->setValue(Value(15.0), VSStyleAttribute::fontSize());
    });
    settle();
    const std::string xml = writtenItem(*task);
    ASSERT_NE(xml.find("<style>"), std::string::npos);

    Ref<ZKTask> copy;
    edit([&] { copy = addTask(ZKTask::StandardTask); });
    readItem(xml, *copy);
    EXPECT_EQ(copy->style()->valueForAttribute(VSStyleAttribute::fontSize()).doubleValue(), 15.0);
    const std::string again = writtenItem(*copy);
    EXPECT_EQ(again.substr(again.find("<title>")), xml.substr(xml.find("<title>")));

    // In a baseline the style is passed over, and what follows still reads.
    Ref<ZKScenario> other = baseline();
    Ref<ZKTask> inBaseline = make<ZKTask>();
    inBaseline->setScenario(other.get());
    std::string withFollower = xml;
    withFollower.insert(withFollower.rfind("</task>"), "<child-task idref=\"t1\"/>");
    readItem(withFollower, *inBaseline);
    EXPECT_TRUE(inBaseline->styleDict().isNull());
}

TEST_F(ItemContentXMLTest, ResourceCarriesTheCommonContentAfterItsType)
{
    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(0);
        resource->setNotes(Value(std::string("call first")));
        resource->setUserData(std::string("x"), "Badge");
    });
    settle();
    const std::string xml = writtenItem(*resource);
    EXPECT_LT(xml.find("</type>"), xml.find("<note>"));
    Ref<ZKResource> copy;
    edit([&] { copy = addResource(0); });
    readItem(xml, *copy);
    EXPECT_EQ(copy->noteString(), "call first");
    EXPECT_EQ(copy->userDataForKey("Badge"), "x");
}

TEST(ItemContentXML, BasesNameNoPrefixAndErrorsShowTheirReason)
{
    EXPECT_EQ(ZKObject::idPrefix(), "BAD-ZKObject");
    EXPECT_EQ(ZKProjectItem::idPrefix(), "BAD-ZKProjectItem");

    Error withReason("domain", 1, "The operation failed.");
    withReason.userInfo[ZKFailureReasonErrorKey] = "The server is gone.";
    EXPECT_EQ(reasonString(withReason), "The server is gone.");
    EXPECT_EQ(reasonString(Error("domain", 2, "Only this.")), "Only this.");
}

} // namespace
