// Resources linked to address-book cards: linking, reading cards, writing
// cards (never deleting the user's own card), comparing, finding the
// resource of a card, the e-mail fallback and the picture.

#include "Model/tests/PlanFixture.h"

#include "Platform/AddressBook/MemoryAddressBook.h"
#include "Platform/AddressBook/VCardDirectoryAddressBook.h"
#include "Platform/AddressBook/tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zk {
namespace {

using test::PlanTest;

class ResourceAddressBookTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        book = make<MemoryAddressBook>();
        ZKResource::setSharedAddressBook(book);
    }
    void TearDown() override
    {
        ZKResource::setSharedAddressBook(nullptr);
        PlanTest::TearDown();
    }

    static void registerCustomProperties(AddressBook& into)
    {
        into.addPropertiesAndTypes({{ZKABResourceCount, AddressBookPropertyType::Real},
                                    {ZKABResourceUseCost, AddressBookPropertyType::Real},
                                    {ZKABResourceCostPerHour, AddressBookPropertyType::Real},
                                    {ZKABResourceEfficiency, AddressBookPropertyType::Real}});
    }

    Ref<AddressBookPerson> addPerson(const std::string& first, const std::string& last,
                                     const std::string& email = {})
    {
        auto person = AddressBookPerson::withAddressBook(*book);
        if (!first.empty())
            person->setValue(Value(first), AddressBookFirstNameProperty);
        if (!last.empty())
            person->setValue(Value(last), AddressBookLastNameProperty);
        if (!email.empty()) {
            AddressBookMultiValue emails;
            emails.addValue(email, AddressBookEmailWorkLabel);
            person->setEmailAddresses(emails);
        }
        return person;
    }

    Ref<AddressBookGroup> addGroup(const std::string& name)
    {
        auto group = make<AddressBookGroup>();
        group->setValue(Value(name), AddressBookGroupNameProperty);
        book->addRecord(group);
        return group;
    }

    static std::vector<std::string> childNames(const ZKResource& resource)
    {
        std::vector<std::string> names;
        for (const auto& child : resource.childResources())
            names.push_back(child->name());
        return names;
    }

    Ref<MemoryAddressBook> book;
};

TEST_F(ResourceAddressBookTest, LinkingReadsTheCardOnlyIntoADefaultNamedResource)
{
    registerCustomProperties(*book);
    auto anna = addPerson("Anna", "Berg", "anna@example.org");
    anna->setValue(Value(2.5), ZKABResourceCount);

    struct Case {
        std::string name;
        std::string nameAfter;
        double unitsAfter;
    };
    for (const Case& c : {Case{"Resource 4", "Anna Berg", 2.5}, Case{"Printer", "Printer", 1.0},
                          Case{"Resource", "Resource", 1.0}, Case{"", "", 1.0}}) {
        SCOPED_TRACE(c.name);
        Ref<ZKResource> resource;
        edit([&] {
            resource = addResource(ZKResourceType::StaffRank);
            resource->setName(c.name);
        });
        edit([&] { resource->setAddressBookRecord(anna); });
        EXPECT_EQ(resource->addressBookRecord(), anna);
        EXPECT_EQ(resource->name(), c.nameAfter);
        EXPECT_DOUBLE_EQ(resource->unitsAvailable(), c.unitsAfter);
        EXPECT_EQ(resource->emailAddress(), "anna@example.org");
        EXPECT_FALSE(resource->storedEmailAddress());
        EXPECT_EQ(document.undo->undoActionName(), "Use Address Book Card");

        document.undo->undo();
        EXPECT_FALSE(resource->addressBookRecord());
        EXPECT_EQ(resource->name(), c.name);
        EXPECT_FALSE(resource->emailAddress());
    }
}

TEST_F(ResourceAddressBookTest, UnlinkingKeepsTheValuesTakenFromTheCard)
{
    auto anna = addPerson("Anna", "Berg");
    Ref<ZKResource> resource;
    edit([&] { resource = addResource(ZKResourceType::StaffRank); });
    edit([&] {
        resource->setName("Resource 1");
        resource->setAddressBookRecord(anna);
    });
    ASSERT_EQ(resource->name(), "Anna Berg");
    edit([&] { resource->setAddressBookRecord(nullptr); });
    EXPECT_EQ(document.undo->undoActionName(), "Stop Using Address Book Card");
    EXPECT_FALSE(resource->addressBookRecord());
    EXPECT_EQ(resource->name(), "Anna Berg");
    document.undo->undo();
    EXPECT_EQ(resource->addressBookRecord(), anna);
}

TEST_F(ResourceAddressBookTest, ReadingAPersonCardChoosesTheName)
{
    struct Case {
        const char* label;
        std::string nickname, first, last, email;
        int64_t flags;
        int64_t bookOrdering;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"nickname wins", "Ann", "Anna", "Berg", "", 0, AddressBookFirstNameFirst, "Ann"},
        {"first name first", "", "First", "Last", "", 0, AddressBookFirstNameFirst, "First Last"},
        {"card says last first", "", "First", "Last", "", AddressBookLastNameFirst, AddressBookFirstNameFirst,
         "Last First"},
        {"other flag bits are ignored", "", "First", "Last", "", AddressBookLastNameFirst | 0x1,
         AddressBookFirstNameFirst, "Last First"},
        {"book default last first", "", "First", "Last", "", 0, AddressBookLastNameFirst, "Last First"},
        {"card overrides book", "", "First", "Last", "", AddressBookFirstNameFirst, AddressBookLastNameFirst,
         "First Last"},
        {"last name only", "", "", "Last", "", 0, AddressBookFirstNameFirst, "Last"},
        {"first name only", "", "First", "", "", 0, AddressBookFirstNameFirst, "First"},
        {"primary e-mail", "", "", "", "x@example.org", 0, AddressBookFirstNameFirst, "x@example.org"},
        {"nothing", "", "", "", "", 0, AddressBookFirstNameFirst, "Resource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        book->setDefaultNameOrdering(c.bookOrdering);
        auto person = addPerson(c.first, c.last, c.email);
        if (!c.nickname.empty())
            person->setValue(Value(c.nickname), AddressBookNicknameProperty);
        if (c.flags)
            person->setValue(Value(c.flags), AddressBookPersonFlagsProperty);
        Ref<ZKResource> resource;
        edit([&] {
            resource = addResource(ZKResourceType::StaffRank);
            resource->setName("Kept");
            resource->setAddressBookRecord(person);
            resource->getInfoFromAddressBook();
        });
        EXPECT_EQ(resource->name(), c.expected);
    }
}

TEST_F(ResourceAddressBookTest, ReadingAPersonCardTakesPresentValuesAndMakesStaff)
{
    registerCustomProperties(*book);
    auto person = addPerson("Anna", "Berg");
    person->setValue(Value(2.0), ZKABResourceCount);
    person->setValue(Value(15.0), ZKABResourceUseCost);
    person->setValue(Value(0.1), ZKABResourceEfficiency);

    Ref<ZKResource> equipment;
    Ref<ZKResource> group;
    edit([&] {
        equipment = addResource(ZKResourceType::EquipmentRank);
        equipment->setCostPerHour(40);
        group = addResource(ZKResourceType::GroupRank);
        addResource(ZKResourceType::StaffRank, group);
        addResource(ZKResourceType::StaffRank, group);
    });
    edit([&] {
        equipment->setName("Printer");
        equipment->setAddressBookRecord(person);
        equipment->getInfoFromAddressBook();
        group->setAddressBookRecord(person);
        group->getInfoFromAddressBook();
    });
    EXPECT_TRUE(equipment->isStaff());
    EXPECT_DOUBLE_EQ(equipment->unitsAvailable(), 2.0);
    EXPECT_DOUBLE_EQ(equipment->costPerUse(), 15.0);
    EXPECT_DOUBLE_EQ(equipment->costPerHour(), 40.0);  // missing on the card
    EXPECT_DOUBLE_EQ(equipment->efficiency(), double(0.1f));

    EXPECT_TRUE(group->isStaff());
    EXPECT_EQ(group->countOfChildren(), 0u);
    EXPECT_EQ(group->name(), "Anna Berg");
}

TEST_F(ResourceAddressBookTest, ReadingAGroupCardAddsMissingMembersAndKeepsOthers)
{
    auto team = addGroup("Team");
    auto anna = addPerson("Anna", "Berg");
    auto bob = addPerson("Bob", "Marsh");
    auto cleo = addPerson("Cleo", "Nile");
    auto night = addGroup("Night shift");
    night->addMember(cleo);
    team->addSubgroup(night);
    team->addMember(anna);
    team->addMember(bob);

    Ref<ZKResource> group;
    Ref<ZKResource> linkedAnna;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        linkedAnna = addResource(ZKResourceType::StaffRank, group);
        linkedAnna->setName("Anna");
        linkedAnna->setAddressBookRecord(anna);
        addResource(ZKResourceType::StaffRank, group)->setName("Extra");
    });
    edit([&] {
        group->setName("Crew");
        group->setAddressBookRecord(team);
        group->getInfoFromAddressBook();
    });
    EXPECT_EQ(group->name(), "Team");
    EXPECT_EQ(childNames(*group), (std::vector<std::string>{"Anna Berg", "Extra", "Night shift", "Bob Marsh"}));
    EXPECT_EQ(group->childResources()[0], linkedAnna);
    Ref<ZKResource> shift = group->childResources()[2];
    EXPECT_EQ(shift->addressBookRecord(), night);
    EXPECT_EQ(childNames(*shift), std::vector<std::string>{"Cleo Nile"});

    // Reading again adds nobody twice.
    edit([&] { group->getInfoFromAddressBook(); });
    EXPECT_EQ(group->countOfChildren(), 4u);
    EXPECT_EQ(shift->countOfChildren(), 1u);
}

TEST_F(ResourceAddressBookTest, WritingAPersonCardSplitsTheNameOnlyForANewCard)
{
    struct Case {
        std::string name;
        std::string first, last, nickname;
    };
    for (const Case& c : {Case{"First Last", "First", "Last", ""}, Case{"Mary Ann Lee", "Mary", "Ann Lee", ""},
                          Case{"Plotter", "", "", "Plotter"}}) {
        SCOPED_TRACE(c.name);
        Ref<ZKResource> resource;
        edit([&] {
            resource = addResource(ZKResourceType::StaffRank);
            resource->setName(c.name);
            resource->setUnitsAvailable(3);
            resource->setCostPerHour(12.5);
            resource->setEmailAddress("desk@example.org");
        });
        resource->setInfoIntoAddressBook();
        auto person = dynamicRefCast<AddressBookPerson>(resource->addressBookRecord());
        ASSERT_TRUE(person);
        EXPECT_EQ(book->recordForUniqueId(person->uniqueId()), person);
        EXPECT_EQ(person->firstName(), c.first);
        EXPECT_EQ(person->lastName(), c.last);
        EXPECT_EQ(person->nickname(), c.nickname);
        EXPECT_DOUBLE_EQ(person->valueForProperty(ZKABResourceCount).doubleValue(), 3.0);
        EXPECT_DOUBLE_EQ(person->valueForProperty(ZKABResourceCostPerHour).doubleValue(), 12.5);
        EXPECT_DOUBLE_EQ(person->valueForProperty(ZKABResourceUseCost).doubleValue(), 0.0);
        EXPECT_DOUBLE_EQ(person->valueForProperty(ZKABResourceEfficiency).doubleValue(), 1.0);
        ASSERT_EQ(person->emailAddresses().count(), 1u);
        EXPECT_EQ(person->emailAddresses().valueAtIndex(0), "desk@example.org");
        EXPECT_EQ(person->emailAddresses().labelAtIndex(0), AddressBookEmailWorkLabel);
        EXPECT_FALSE(resource->addressRecordDiffersFromResourceInfo());
    }

    // A linked card keeps the user's names.
    auto anna = addPerson("Anna", "Berg");
    Ref<ZKResource> linked;
    edit([&] {
        linked = addResource(ZKResourceType::StaffRank);
        linked->setName("Anna B");
        linked->setAddressBookRecord(anna);
    });
    linked->setInfoIntoAddressBook();
    EXPECT_EQ(linked->addressBookRecord(), anna);
    EXPECT_EQ(anna->firstName(), "Anna");
    EXPECT_EQ(anna->lastName(), "Berg");
}

TEST_F(ResourceAddressBookTest, WritingAGroupSyncsItsMembers)
{
    auto team = addGroup("Team");
    auto anna = addPerson("Anna", "Berg");
    auto bob = addPerson("Bob", "Marsh");
    auto former = addPerson("Former", "Member");
    team->addMember(former);

    Ref<ZKResource> group;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        group->setName("Crew");
        group->setAddressBookRecord(team);
        auto a = addResource(ZKResourceType::StaffRank, group);
        a->setName("Anna");
        a->setAddressBookRecord(anna);
        auto b = addResource(ZKResourceType::StaffRank, group);
        b->setName("Bob");
        b->setAddressBookRecord(bob);
        addResource(ZKResourceType::GroupRank, group)->setName("Sub");
    });
    group->setInfoIntoAddressBook();
    EXPECT_EQ(group->addressBookRecord(), team);
    EXPECT_EQ(team->name(), "Crew");
    // Members are written from the last child to the first.
    EXPECT_EQ(team->members(), (std::vector<Ref<AddressBookPerson>>{bob, anna}));
    ASSERT_EQ(team->subgroups().size(), 1u);
    EXPECT_EQ(team->subgroups()[0]->name(), "Sub");
    // Left the group, not the address book.
    EXPECT_EQ(book->recordForUniqueId(former->uniqueId()), former);
    EXPECT_FALSE(group->addressRecordDiffersFromResourceInfo());

    // Writing again changes nothing.
    group->setInfoIntoAddressBook();
    EXPECT_EQ(team->members().size(), 2u);
    EXPECT_EQ(team->subgroups().size(), 1u);
    EXPECT_EQ(book->groups().size(), 2u);
}

// The card a resource was linked to belongs to the user: when writing needs
// a card of the other kind, the old card is unlinked and stays in the book,
// also on disk after saving.
TEST_F(ResourceAddressBookTest, WritingANewCardNeverDeletesTheLinkedCard)
{
    test::TemporaryFolder folder;
    std::string annaId;
    {
        auto store = VCardDirectoryAddressBook::open(folder.path(), nullptr);
        ASSERT_TRUE(store);
        auto anna = AddressBookPerson::withAddressBook(*store);
        anna->setValue(Value("Anna"), AddressBookFirstNameProperty);
        annaId = anna->uniqueId();
        ASSERT_TRUE(store->save(nullptr));
    }
    ASSERT_EQ(folder.fileCount(), 1u);

    for (bool onDisk : {true, false}) {
        SCOPED_TRACE(onDisk ? "vCard folder" : "memory");
        Ref<AddressBook> store;
        Ref<AddressBookRecord> userCard;
        if (onDisk) {
            store = VCardDirectoryAddressBook::open(folder.path(), nullptr);
            ASSERT_TRUE(store);
            userCard = store->recordForUniqueId(annaId);
        } else {
            store = book;
            userCard = addPerson("Anna", "");
        }
        ASSERT_TRUE(userCard);
        ZKResource::setSharedAddressBook(store);

        Ref<ZKResource> group;
        edit([&] {
            group = addResource(ZKResourceType::GroupRank);
            group->setName("Crew");
            group->setAddressBookRecord(userCard);
            addResource(ZKResourceType::StaffRank, group)->setName("Bob");
        });
        group->setInfoIntoAddressBook();
        auto groupCard = dynamicRefCast<AddressBookGroup>(group->addressBookRecord());
        ASSERT_TRUE(groupCard);
        EXPECT_EQ(groupCard->name(), "Crew");
        EXPECT_EQ(store->recordForUniqueId(userCard->uniqueId()), userCard);

        // And the other way round: a person resource linked to a group card.
        Ref<ZKResource> person;
        edit([&] {
            person = addResource(ZKResourceType::StaffRank);
            person->setName("Plotter");
            person->setAddressBookRecord(groupCard);
        });
        person->setInfoIntoAddressBook();
        EXPECT_FALSE(person->addressBookRecord()->isGroup());
        EXPECT_EQ(store->recordForUniqueId(groupCard->uniqueId()), groupCard);

        ASSERT_TRUE(store->save(nullptr));
    }

    auto reread = VCardDirectoryAddressBook::open(folder.path(), nullptr);
    ASSERT_TRUE(reread);
    auto anna = dynamicRefCast<AddressBookPerson>(reread->recordForUniqueId(annaId));
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->firstName(), "Anna");
    EXPECT_EQ(reread->groups().size(), 1u);       // "Crew"
    EXPECT_EQ(reread->people().size(), 3u);       // Anna, Bob, Plotter
}

TEST_F(ResourceAddressBookTest, ComparingWithTheCard)
{
    registerCustomProperties(*book);
    auto person = addPerson("Anna", "Berg");
    auto team = addGroup("Team");
    Ref<ZKResource> staff;
    Ref<ZKResource> group;
    edit([&] {
        staff = addResource(ZKResourceType::StaffRank);
        staff->setName("Anna");
        group = addResource(ZKResourceType::GroupRank);
        group->setName("Team");
        addResource(ZKResourceType::StaffRank, group);
    });
    EXPECT_TRUE(staff->addressRecordDiffersFromResourceInfo());  // no card

    // Missing properties count as units 1, efficiency 1 and no costs.
    edit([&] { staff->setAddressBookRecord(person); });
    EXPECT_FALSE(staff->addressRecordDiffersFromResourceInfo());
    person->setValue(Value(1.1), ZKABResourceCount);
    EXPECT_TRUE(staff->addressRecordDiffersFromResourceInfo());
    edit([&] { staff->setUnitsAvailable(1.1); });
    EXPECT_FALSE(staff->addressRecordDiffersFromResourceInfo());
    edit([&] { staff->setCostPerUse(3); });
    EXPECT_TRUE(staff->addressRecordDiffersFromResourceInfo());

    edit([&] { group->setAddressBookRecord(team); });
    EXPECT_FALSE(group->addressRecordDiffersFromResourceInfo());
    edit([&] { group->setName("Crew"); });
    EXPECT_TRUE(group->addressRecordDiffersFromResourceInfo());

    // The kinds must fit.
    edit([&] { staff->setAddressBookRecord(team); });
    EXPECT_TRUE(staff->addressRecordDiffersFromResourceInfo());
    edit([&] { group->setAddressBookRecord(person); });
    EXPECT_TRUE(group->addressRecordDiffersFromResourceInfo());
}

TEST_F(ResourceAddressBookTest, FindingTheResourceOfACard)
{
    auto anna = addPerson("Anna", "Berg");
    auto bob = addPerson("Bob", "Marsh");
    Ref<ZKResource> first;
    Ref<ZKResource> nested;
    edit([&] {
        first = addResource(ZKResourceType::StaffRank);
        first->setName("A");
        first->setAddressBookRecord(anna);
        auto group = addResource(ZKResourceType::GroupRank);
        nested = addResource(ZKResourceType::StaffRank, group);
        nested->setName("A again");
        nested->setAddressBookRecord(anna);
    });
    const Ref<ZKResource> root = actual->rootResource();
    // Searched from the last member to the first.
    EXPECT_EQ(root->descendentWithAddressBookRecord(*anna), nested);
    EXPECT_EQ(first->descendentWithAddressBookRecord(*anna), first);
    EXPECT_FALSE(root->descendentWithAddressBookRecord(*bob));
}

TEST_F(ResourceAddressBookTest, EmailFallsBackToTheCard)
{
    auto anna = addPerson("Anna", "Berg");
    AddressBookMultiValue emails;
    emails.addValue("home@example.org", AddressBookEmailHomeLabel);
    const std::string work = emails.addValue("work@example.org", AddressBookEmailWorkLabel);
    emails.setPrimaryIdentifier(work);
    anna->setEmailAddresses(emails);

    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(ZKResourceType::StaffRank);
        resource->setName("Printer");
    });
    EXPECT_FALSE(resource->emailAddressList());
    edit([&] { resource->setAddressBookRecord(anna); });
    EXPECT_EQ(resource->emailAddress(), "work@example.org");
    EXPECT_EQ(resource->valueForKey("emailAddress").stringValue(), "work@example.org");
    EXPECT_EQ(resource->emailAddressList(), (std::vector<std::string>{"home@example.org", "work@example.org"}));
    edit([&] { resource->setEmailAddress("own@example.org"); });
    EXPECT_EQ(resource->emailAddress(), "own@example.org");

    anna->setEmailAddresses({});
    EXPECT_FALSE(resource->emailAddressList());
}

TEST_F(ResourceAddressBookTest, PictureIsTheCardsOrTheTypesAndFollowsChanges)
{
    auto plain = addPerson("Anna", "Berg");
    auto pictured = addPerson("Bob", "Marsh");
    pictured->setImageData(Data{0x89, 'P', 'N', 'G'});
    auto team = addGroup("Team");

    Ref<ZKResource> resource;
    Ref<ZKResource> group;
    edit([&] {
        resource = addResource(ZKResourceType::StaffRank);
        resource->setName("Printer");
        resource->setAddressBookRecord(plain);
        group = addResource(ZKResourceType::GroupRank);
        group->setName("Crew");
        group->setAddressBookRecord(team);
    });
    ASSERT_TRUE(resource->image());
    EXPECT_EQ(resource->image()->name(), "genericResourceCircle");
    EXPECT_EQ(resource->image(), resource->image());  // cached
    EXPECT_EQ(group->image()->name(), "genericResourceGroupCircle");

    const std::vector<std::pair<uint64_t, std::string>> byType = {
        {ZKResourceType::EquipmentRank, "genericEquipmentCircle"},
        {ZKResourceType::MaterialRank, "genericMaterialCircle"},
        {ZKResourceType::StaffRank, "genericResourceCircle"},
    };
    for (const auto& [typeRank, name] : byType) {
        const uint64_t rank = typeRank;
        edit([&] { resource->setResourceTypeRank(rank); });
        EXPECT_EQ(resource->image()->name(), name);
    }

    edit([&] { resource->setAddressBookRecord(pictured); });
    ASSERT_TRUE(resource->image());
    EXPECT_EQ(resource->image()->name(), "");
    EXPECT_EQ(resource->image()->cardPicture(), (Data{0x89, 'P', 'N', 'G'}));
    document.undo->undo();
    EXPECT_EQ(resource->image()->name(), "genericResourceCircle");
}

} // namespace
} // namespace zk
