#include "Model/tests/ProjectItemFixture.h"

#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Platform/DifferenceEngine/VDDifference.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <functional>

namespace zk {
namespace {

using test::FakeScenario;
using test::item;
using test::TestItem;

class ModelObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenario = make<FakeScenario>();
        object = item("T", 7);
        edit([&] { object->setScenario(scenario.get()); });
        scenario->undo->removeAllActions();
    }

    void edit(const std::function<void()>& change)
    {
        scenario->undo->beginUndoGrouping();
        change();
        scenario->undo->endUndoGrouping();
    }

    Ref<FakeScenario> scenario;
    Ref<TestItem> object;
};

TEST_F(ModelObjectTest, UserDataValues)
{
    EXPECT_EQ(object->userDataForKey("Owner"), "");
    EXPECT_FALSE(object->userData());

    edit([&] { object->setUserData(std::string("Ann"), "Owner"); });
    EXPECT_EQ(object->userDataForKey("Owner"), "Ann");
    EXPECT_EQ(scenario->undo->undoActionName(), "Set User Data");
    scenario->undo->removeAllActions();

    // The same text again, or clearing what is not there: no undo, no notice.
    int notices = 0;
    const auto token = object->addObserver([&](const KeyValueChangeInfo&) { ++notices; }, "userData");
    edit([&] {
        object->setUserData(std::string("Ann"), "Owner");
        object->setUserData(std::string(""), "Budget");
        object->setUserData(std::nullopt, "Budget");
    });
    EXPECT_FALSE(scenario->undo->canUndo());
    EXPECT_EQ(notices, 0);

    edit([&] { object->setUserData(std::string(""), "Owner"); });
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(object->userData()->contains("Owner"));
    scenario->undo->undo();
    EXPECT_EQ(object->userDataForKey("Owner"), "Ann");
    object->removeObserver(token);

    edit([&] { object->userDataChangedKeyFrom("Owner", std::nullopt); });
    EXPECT_EQ(object->userDataForKey("Owner"), "");
    scenario->undo->undo();
    EXPECT_EQ(object->userDataForKey("Owner"), "Ann");

    edit([&] { object->setUserData(ZKObject::UserData{{"Budget", "10"}}); });
    EXPECT_EQ(object->userDataForKey("Owner"), "");
    EXPECT_EQ(object->userDataForKey("Budget"), "10");
    scenario->undo->undo();
    EXPECT_EQ(object->userDataForKey("Owner"), "Ann");
}

TEST_F(ModelObjectTest, NotesInAndOutOfAProject)
{
    EXPECT_FALSE(object->hasNote());
    edit([&] { object->setNotes(Value("Hello")); });
    EXPECT_TRUE(object->hasNote());
    EXPECT_EQ(object->notes()->baseStyle(), scenario->note);
    EXPECT_EQ(scenario->undo->undoActionName(), "Set Note");
    edit([&] { object->setNotes(Value("")); });
    EXPECT_FALSE(object->hasNote());
    scenario->undo->undo();
    EXPECT_EQ(object->noteString(), "Hello");

    // Outside a project the value is kept as given, also an empty one, and
    // becomes a note storage silently when the object joins a scenario.
    auto loose = item("L");
    loose->setNotes(Value(""));
    EXPECT_FALSE(loose->hasNote());
    loose->setNotes(Value("Draft"));
    EXPECT_EQ(loose->noteString(), "Draft");
    edit([&] { loose->setScenario(scenario.get()); });
    EXPECT_EQ(loose->notes()->string(), "Draft");
    EXPECT_EQ(loose->notes()->baseStyle(), scenario->note);
}

TEST_F(ModelObjectTest, TypingInTheNoteIsAChangeOfTheNoteKeys)
{
    edit([&] { object->setNotes(Value("ab")); });
    Ref<ZKTextStorage> note = object->notes();
    std::vector<std::string> heard;
    const auto t1 = object->addObserver([&](const KeyValueChangeInfo& c) { heard.push_back(c.keyPath); }, "hasNote");
    const auto t2 = object->addObserver([&](const KeyValueChangeInfo& c) { heard.push_back(c.keyPath); }, ZKNoteContents);
    const int willBefore = scenario->engine->willCount;
    const int didBefore = scenario->engine->didCount;
    note->replaceCharactersInRange({2, 0}, "c\xF0\x9F\x98\x80");  // "c" and an emoji (two UTF-16 units)
    EXPECT_EQ(note->string(), "abc\xF0\x9F\x98\x80");
    EXPECT_EQ(note->length(), 5u);
    EXPECT_EQ(heard, (std::vector<std::string>{"NoteContents", "hasNote"}));
    EXPECT_GT(scenario->engine->willCount, willBefore);
    EXPECT_EQ(scenario->engine->willCount - willBefore, scenario->engine->didCount - didBefore);
    EXPECT_EQ(object->valueForKey(ZKNoteContents), Value("abc\xF0\x9F\x98\x80"));
    object->removeObserver(t1);
    object->removeObserver(t2);
}

TEST_F(ModelObjectTest, UndefinedKeysFallBackToNoteAndUserData)
{
    edit([&] { object->setUserData(std::string("Ann"), "Owner"); });
    EXPECT_EQ(object->valueForKey("Owner"), Value("Ann"));
    EXPECT_TRUE(object->valueForKey("NoSuchKey").isNull());
    EXPECT_TRUE(object->valueForKey("").isNull());

    edit([&] {
        object->setValue(Value("Bo"), "Owner");
        object->setValue(Value(3), "Budget");  // custom data takes text
        object->setValue(Value("via hasNote"), "hasNote");
    });
    EXPECT_EQ(object->userDataForKey("Owner"), "Bo");
    EXPECT_EQ(object->userDataForKey("Budget"), "");
    EXPECT_EQ(object->noteString(), "via hasNote");
    EXPECT_EQ(object->valueForKey(ZKNotes), Value("via hasNote"));

    edit([&] { object->setValue(Value("ignored"), ZKNotes); });  // "Notes" takes numbers
    EXPECT_EQ(object->noteString(), "via hasNote");
    EXPECT_EQ(object->valueClassForIdentifier(ZKUniqueID), ZKValueClass::Number);
}

TEST_F(ModelObjectTest, WritingAnUnknownKeyIsLoggedAndChangesNothing)
{
    ScopedLogCapture log;
    edit([&] {
        object->setValue(Value("x"), "noSuchKey");
        object->setValue(Value("x"), "ev_costVariance:");
        object->setValue(Value(), "noSuchKey");
    });
    EXPECT_TRUE(log.contains("noSuchKey"));
    EXPECT_FALSE(scenario->undo->canUndo());
    EXPECT_FALSE(object->userData());
    EXPECT_FALSE(object->hasNote());
}

TEST_F(ModelObjectTest, DatesCrossKeyValueAccessAsSystemDates)
{
    const SystemDate when(86400.0 * 3 + 3600);
    object->setValue(Value(when), "due");
    ASSERT_TRUE(object->due());
    EXPECT_EQ(object->due()->nsDate().timeIntervalSinceReferenceDate, when.timeIntervalSinceReferenceDate);
    const Value read = object->valueForKey("due");
    ASSERT_TRUE(read.isDate());
    EXPECT_EQ(read.dateValue().timeIntervalSinceReferenceDate, when.timeIntervalSinceReferenceDate);
    object->setValue(Value(), "due");
    EXPECT_TRUE(object->valueForKey("due").isNull());
}

TEST_F(ModelObjectTest, Attachments)
{
    EXPECT_TRUE(object->attachmentDict().isNull());
    auto attachment = make<ZKAttachment>(ValueDictionary{{"externalPath", Value("plan/notes.txt")}});
    edit([&] { object->addAttachment(attachment); });
    EXPECT_EQ(scenario->undo->undoActionName(), "Add Attachment");
    EXPECT_EQ(attachment->attachee().get(), object.get());
    ASSERT_EQ(object->attachments().size(), 1u);
    const Value dict = object->attachmentDict();
    ASSERT_TRUE(dict["a"].isArray());
    EXPECT_EQ(dict["a"].arrayValue().size(), 1u);
    scenario->undo->undo();
    EXPECT_TRUE(object->attachments().empty());
    EXPECT_TRUE(object->attachmentDict().isNull());
}

TEST(ModelObjectGibberish, KeepsLengthBlanksAndPunctuation)
{
    struct Case {
        const char* text;
        const char* gibberish;
    };
    const Case cases[] = {
        {"Hello, World!", "Xxxxx, Xxxxx!"},
        {"Room 101 (B-2)", "Xxxx xxx (X-x)"},
        {"a\tb\nC", "x\tx\nX"},
        {"Ärger über €5", "Xxxxx xxxx xx"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZKObject::gibberish(c.text), c.gibberish) << c.text;
}

TEST_F(ModelObjectTest, ChangeDescriptions)
{
    EXPECT_EQ(object->changeTrackingTitleForAttribute("styleDict"), "Style");
    EXPECT_EQ(object->changeTrackingTitleForAttribute("effort"), "effort");
    EXPECT_EQ(object->changeTrackingDescriptionOfOldValue(Value(), Value("n"), "notesAllowingNil"), "Note\nadded");
    EXPECT_EQ(object->changeTrackingDescriptionOfOldValue(Value("o"), Value("n"), "notesAllowingNil"), "Note\nchanged");
    EXPECT_EQ(object->changeTrackingDescriptionOfOldValue(Value("o"), Value(), "attachmentDict"),
              "Attachments\nremoved");
    EXPECT_EQ(object->changeTrackingDescriptionOfOldValue(Value(1), Value(2), "effort"), "effort\nFrom  to ");

    const VDInsertDifference created(7, false, false, {});
    const VDInsertDifference deleted(7, true, false, {});
    const VDInsertDifference readded(7, false, true, {});
    EXPECT_EQ(object->insertionChangeShortDescription(created), "Created Task");
    EXPECT_EQ(object->insertionChangeShortDescription(deleted), "Deleted Task");
    EXPECT_EQ(object->insertionChangeShortDescription(readded), "Readded Task");
}

TEST_F(ModelObjectTest, GibberizeScramblesUserDataAndDropsAttachments)
{
    edit([&] {
        object->setUserData(std::string("Ann Lee"), "Owner");
        object->addAttachment(make<ZKAttachment>(ValueDictionary{}));
    });
    edit([&] { object->gibberize(); });
    EXPECT_EQ(object->userDataForKey("Owner"), "Xxx Xxx");
    EXPECT_TRUE(object->attachments().empty());
}

} // namespace
} // namespace zk
