#include "App/ZKDocument.h"
#include "App/ZKPasteboard.h"
#include "App/ZKResourceVCard.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/XML/ZKTaskPaste.h"
#include "Platform/AddressBook/MemoryAddressBook.h"
#include "Platform/AddressBook/VCard.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <regex>

namespace zk {
namespace {

class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source_ = make<ZKDocument>();
        plan_ = std::make_unique<ExamplePlan>(*source_->project());
    }
    void TearDown() override
    {
        plan_.reset();
        source_ = nullptr;
        RunLoop::main().runUntilIdle();
    }

    // A new plan that starts when the example plan does.
    Ref<ZKDocument> emptyPlan()
    {
        Ref<ZKDocument> document = make<ZKDocument>();
        document->undoManager()->beginUndoGrouping();
        document->project()->actualScenario()->setStartDate(plan_->scenario().startDate());
        document->undoManager()->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        return document;
    }

    // Pastes the pasteboard's tasks at the end of the plan's outline.
    static std::vector<Ref<ZKTask>> paste(const TYPasteboard& pasteboard, ZKDocument& into)
    {
        ZKScenario& scenario = *into.project()->actualScenario();
        into.undoManager()->beginUndoGrouping();
        std::optional<std::vector<Ref<ZKTask>>> tasks = ZKTaskPasteboard::readTasksFromPasteboard(pasteboard, scenario);
        for (const Ref<ZKTask>& task : tasks.value_or(std::vector<Ref<ZKTask>>()))
            scenario.rootTask()->insertObject(task, scenario.rootTask()->countOfChildren());
        into.undoManager()->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        return tasks.value_or(std::vector<Ref<ZKTask>>());
    }

    static Ref<TYMemoryPasteboard> copied(const std::vector<Ref<ZKTask>>& tasks)
    {
        Ref<TYMemoryPasteboard> pasteboard = make<TYMemoryPasteboard>();
        EXPECT_TRUE(
            ZKTaskPasteboard::writeTasks(tasks, nullptr, *pasteboard, ZKTaskPasteboard::writablePasteboardTypes()));
        return pasteboard;
    }

    // The paste document of a plan's top tasks without what names the plan
    // it came from.
    static std::string tasksXML(ZKDocument& document)
    {
        Data data = xmlDataForTasks(document.project()->actualScenario()->rootTask()->childTasks(), nullptr);
        std::string xml(data.begin(), data.end());
        xml = std::regex_replace(xml, std::regex("<uuid>[^<]*</uuid>"), "");
        return std::regex_replace(xml, std::regex("<document-path>[^<]*</document-path>"), "");
    }

    Ref<ZKDocument> source_;
    std::unique_ptr<ExamplePlan> plan_;
};

// The example plan's tasks pasted into a new plan and from there into a
// third come out as they went in.
TEST_F(PasteboardTest, RichPlanRoundTripsThroughThePasteDocument)
{
    Ref<ZKDocument> middle = emptyPlan();
    std::vector<Ref<ZKTask>> pasted = paste(*copied(plan_->scenario().rootTask()->childTasks()), *middle);
    ASSERT_EQ(pasted.size(), plan_->scenario().rootTask()->childTasks().size());
    Ref<ZKDocument> last = emptyPlan();
    paste(*copied(middle->project()->actualScenario()->rootTask()->childTasks()), *last);
    EXPECT_EQ(tasksXML(*last), tasksXML(*source_));
    EXPECT_EQ(last->project()->actualScenario()->rootResource()->childResources().size(),
              plan_->scenario().rootResource()->childResources().size());
}

TEST_F(PasteboardTest, ReferencesOnlyInTheScenarioCopiedFrom)
{
    std::vector<Ref<ZKTask>> tasks = {plan_->taskNamed("Lease signed"), plan_->taskNamed("Moved in")};
    Ref<TYMemoryPasteboard> pasteboard = copied(tasks);
    std::vector<Ref<ZKTask>> references =
        ZKTaskPasteboard::referencesToTasksOnPasteboard(*pasteboard, plan_->scenario());
    EXPECT_EQ(references, tasks);
    Ref<ZKDocument> other = emptyPlan();
    EXPECT_TRUE(ZKTaskPasteboard::referencesToTasksOnPasteboard(*pasteboard, *other->project()->actualScenario())
                    .empty());
}

TEST_F(PasteboardTest, PlainTextAndPreferenceOrder)
{
    TYMemoryPasteboard text;
    text.setString("Call movers\n\nBook van\n", TYPasteboardTypeString);
    std::optional<std::vector<Ref<ZKTask>>> tasks =
        ZKTaskPasteboard::readTasksFromPasteboard(text, plan_->scenario());
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->size(), 2u);
    EXPECT_EQ((*tasks)[0]->title(), "Call movers");
    EXPECT_EQ((*tasks)[1]->title(), "Book van");
    std::optional<std::vector<Ref<ZKResource>>> people =
        ZKResourcePasteboard::readResourcesFromPasteboard(text, nullptr, plan_->scenario());
    ASSERT_TRUE(people);
    ASSERT_EQ(people->size(), 2u);
    EXPECT_EQ((*people)[1]->name(), "Book van");

    // The resource list wins over the text beside it; a copy from a plan
    // without a file carries no document path.
    std::vector<Ref<ZKResource>> crew = plan_->scenario().rootResource()->childResources();
    TYMemoryPasteboard both;
    ASSERT_TRUE(ZKResourcePasteboard::writeResources(crew, both, {ZKResourcePasteboardType, TYPasteboardTypeRTF}));
    both.setString("Someone else", TYPasteboardTypeString);
    ASSERT_TRUE(both.propertyListForType(ZKResourcePasteboardType).isDictionary());
    EXPECT_FALSE(both.propertyListForType(ZKResourcePasteboardType).dictionaryValue().count("_documentPath"));
    EXPECT_EQ(ZKResourcePasteboard::referencesToResourcesOnPasteboard(both, plan_->scenario()), crew);
    Ref<ZKDocument> other = emptyPlan();
    other->undoManager()->beginUndoGrouping();
    std::optional<std::vector<Ref<ZKResource>>> read =
        ZKResourcePasteboard::readResourcesFromPasteboard(both, nullptr, *other->project()->actualScenario());
    other->undoManager()->endUndoGrouping();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), crew.size());
    EXPECT_EQ((*read)[0]->name(), crew[0]->name());

    // Links: the titles in outline order, each linked.
    TYMemoryPasteboard links;
    std::vector<Ref<ZKTask>> three = {plan_->taskNamed("Moved in"), plan_->taskNamed("Lease signed"),
                                      plan_->taskNamed("Packing done")};
    EXPECT_TRUE(ZKTaskPasteboard::writeTasksAsLink(three, links, ZKTaskPasteboard::linkPasteboardTypes()));
    std::string rtf = links.stringForType(TYPasteboardTypeRTF).value_or("");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_LT(rtf.find("Lease signed"), rtf.find("Packing done"));
    EXPECT_LT(rtf.find("Packing done"), rtf.find("Moved in"));
}

// Contact cards and address-book identifiers work against an address book
// of the test's own.
class ContactPasteboardTest : public PasteboardTest {
protected:
    void SetUp() override
    {
        PasteboardTest::SetUp();
        book_ = make<MemoryAddressBook>();
        ZKResource::setSharedAddressBook(book_);
    }
    void TearDown() override
    {
        ZKResource::setSharedAddressBook(nullptr);
        book_ = nullptr;
        PasteboardTest::TearDown();
    }
    Ref<AddressBookPerson> person(const std::string& first, const std::string& last)
    {
        Ref<AddressBookPerson> card = AddressBookPerson::withAddressBook(*book_);
        card->setValue(Value(first), AddressBookFirstNameProperty);
        card->setValue(Value(last), AddressBookLastNameProperty);
        return card;
    }
    std::optional<std::vector<Ref<ZKResource>>> read(const TYPasteboard& pasteboard, ZKScenario& into)
    {
        return ZKResourcePasteboard::readResourcesFromPasteboard(pasteboard, nullptr, into);
    }

    Ref<MemoryAddressBook> book_;
};

// Resources copied as contact cards come back with their names and e-mail
// addresses, whatever characters the names hold (escaped, and folded when
// long); the card of a person already linked to a resource of the plan
// gives that resource again.
TEST_F(ContactPasteboardTest, ResourcesRoundTripThroughContactCards)
{
    Ref<ZKResource> anna = plan_->resourceNamed("Anna Berg");
    Ref<ZKResource> ben = plan_->resourceNamed("Ben Okafor");
    Ref<ZKResource> movers = plan_->resourceNamed("Movers crew");
    const std::string longName = "M\u00f8vers; crew, \\ \"heavy\" lifting team of the north-east depot and the harbour";
    source_->undoManager()->beginUndoGrouping();
    anna->setEmailAddress("anna@example.com");
    movers->setName(longName);
    ben->setAddressBookRecord(person("Ben", "Okafor"));
    source_->undoManager()->endUndoGrouping();

    TYMemoryPasteboard pasteboard;
    ZKResourcePasteboard::writeResources({anna, movers, ben}, pasteboard, {TYPasteboardTypeVCard});
    const std::string text = pasteboard.stringForType(TYPasteboardTypeVCard).value_or("");
    EXPECT_NE(text.find("\r\n "), std::string::npos) << "the long name is folded:\n" << text;

    // Cards in outline order: Anna, Ben, the movers.
    Ref<ZKDocument> other = emptyPlan();
    std::optional<std::vector<Ref<ZKResource>>> pasted = read(pasteboard, *other->project()->actualScenario());
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 3u);
    EXPECT_EQ((*pasted)[0]->name(), "Anna Berg");
    EXPECT_EQ((*pasted)[0]->emailAddress(), "anna@example.com");
    EXPECT_EQ((*pasted)[1]->name(), "Ben Okafor");
    EXPECT_NE((*pasted)[1], ben);
    EXPECT_EQ((*pasted)[2]->name(), movers->name());

    std::optional<std::vector<Ref<ZKResource>>> again = read(pasteboard, plan_->scenario());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 3u);
    EXPECT_EQ((*again)[1], ben) << "Ben's card is linked to Ben already";
    EXPECT_NE((*again)[0], anna) << "Anna has no card of her own";
}

// Cards from other programs: folded lines and escapes are read; text that
// is not a list of readable cards pastes nothing and leaves the plan alone.
TEST_F(ContactPasteboardTest, ContactCardsFromOutside)
{
    TYMemoryPasteboard folded;
    folded.setString("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dana\r\nN:Lee;Dana\\, Jr.;;;\r\n"
                     "EMAIL;TYPE=work:da\r\n na@example.com\r\nEND:VCARD\r\n",
                     TYPasteboardTypeVCard);
    std::optional<std::vector<Ref<ZKResource>>> dana = read(folded, plan_->scenario());
    ASSERT_TRUE(dana);
    ASSERT_EQ(dana->size(), 1u);
    EXPECT_EQ((*dana)[0]->name(), "Dana, Jr. Lee");
    EXPECT_EQ((*dana)[0]->emailAddress(), "dana@example.com");

    const std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\nEND:VCARD\r\n";
    std::string tooMany;
    for (size_t i = 0; i <= ZKMaximumPastedVCards; ++i)
        tooMany += card;
    const std::pair<const char*, std::string> hostile[] = {
        {"not a card", "hello"},
        {"empty", ""},
        {"no END", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\n"},
        {"unknown version", "BEGIN:VCARD\r\nVERSION:9.9\r\nFN:x\r\nEND:VCARD\r\n"},
        {"not UTF-8", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\xff\xfe\r\nEND:VCARD\r\n"},
        {"a good card, then a bad one", card + "BEGIN:VCARD\r\nnonsense\r\nEND:VCARD\r\n"},
        {"text before the card", "junk\r\n" + card},
        {"too many cards", tooMany},
        {"too large", "BEGIN:VCARD\r\nVERSION:4.0\r\nNOTE:" + std::string(vCardMaximumSize, 'a') + "\r\nEND:VCARD\r\n"},
    };
    const size_t resources = plan_->scenario().rootResource()->childResources().size();
    for (const auto& [what, text] : hostile) {
        TYMemoryPasteboard pasteboard;
        pasteboard.setData(Data(text.begin(), text.end()), TYPasteboardTypeVCard);
        pasteboard.setString("Fallback", TYPasteboardTypeString);
        EXPECT_FALSE(read(pasteboard, plan_->scenario()).has_value()) << what;
    }
    EXPECT_EQ(plan_->scenario().rootResource()->childResources().size(), resources);
}

// Address-book cards dropped by identifier: cards the book lacks are passed
// over, a person already linked gives that resource, and a group (under
// either name of its type) gives a group of its members.
TEST_F(ContactPasteboardTest, AddressBookIdentifiers)
{
    Ref<AddressBookPerson> carla = person("Carla", "Diaz");
    Ref<AddressBookPerson> dev = person("Dev", "Rao");
    Ref<AddressBookGroup> crew = make<AddressBookGroup>();
    crew->setValue(Value("Night crew"), AddressBookGroupNameProperty);
    ASSERT_TRUE(book_->addRecord(crew));
    crew->addMember(carla);
    crew->addMember(dev);
    source_->undoManager()->beginUndoGrouping();
    plan_->resourceNamed("Carla Diaz")->setAddressBookRecord(carla);
    source_->undoManager()->endUndoGrouping();

    TYMemoryPasteboard people;
    people.setPropertyList(Value(ValueArray{Value(carla->uniqueId()), Value("no-such-card"), Value(dev->uniqueId())}),
                           ZKABPeopleUIDsPasteboardType);
    people.setString("Fallback", TYPasteboardTypeString);
    std::optional<std::vector<Ref<ZKResource>>> dropped = read(people, plan_->scenario());
    ASSERT_TRUE(dropped);
    ASSERT_EQ(dropped->size(), 2u);
    EXPECT_EQ((*dropped)[0], plan_->resourceNamed("Carla Diaz"));
    EXPECT_EQ((*dropped)[1]->name(), "Dev Rao");
    EXPECT_EQ((*dropped)[1]->addressBookRecord().get(), dev.get());

    for (const char* type : {ZKABGroupUIDsPasteboardType, ZKABGroupsUIDsPasteboardType}) {
        TYMemoryPasteboard groups;
        groups.setPropertyList(Value(ValueArray{Value(crew->uniqueId())}), type);
        std::optional<std::vector<Ref<ZKResource>>> group = read(groups, plan_->scenario());
        ASSERT_TRUE(group) << type;
        ASSERT_EQ(group->size(), 1u) << type;
        EXPECT_EQ((*group)[0]->name(), "Night crew") << type;
        EXPECT_EQ((*group)[0]->childResources().size(), 2u) << type;
    }
}

} // namespace
} // namespace zk
