// The same behaviour from every store: each test runs over the in-memory
// store and the vCard folder store, and "reopen" reads the store back from
// where it keeps its cards (the same object in memory).

#include "Platform/AddressBook/MemoryAddressBook.h"
#include "Platform/AddressBook/VCardDirectoryAddressBook.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zk;

namespace {

struct Store {
    const char* name;
    std::function<Ref<AddressBook>(const test::TemporaryFolder&)> open;
    bool persists;
};

const Store stores[] = {
    {"Memory", [](const test::TemporaryFolder&) -> Ref<AddressBook> { return make<MemoryAddressBook>(); }, false},
    {"VCardFolder", [](const test::TemporaryFolder& folder) -> Ref<AddressBook> {
         Error error;
         Ref<AddressBook> book = VCardDirectoryAddressBook::open(folder.path(), &error);
         EXPECT_TRUE(book) << error.description();
         return book;
     }, true},
};

class AddressBookInterfaceTest : public ::testing::TestWithParam<Store> {
protected:
    test::TemporaryFolder folder;
    Ref<AddressBook> book = GetParam().open(folder);

    // Saves, and for a persistent store reads everything back into a new
    // address book.
    void reopen()
    {
        Error error;
        ASSERT_TRUE(book->save(&error)) << error.description();
        EXPECT_FALSE(book->hasUnsavedChanges());
        if (GetParam().persists)
            book = GetParam().open(folder);
    }
    Ref<AddressBookPerson> person(const std::string& uid)
    {
        return dynamicRefCast<AddressBookPerson>(book->recordForUniqueId(uid));
    }
    Ref<AddressBookGroup> group(const std::string& uid)
    {
        return dynamicRefCast<AddressBookGroup>(book->recordForUniqueId(uid));
    }
};

TEST_P(AddressBookInterfaceTest, CardsAreFoundByUniqueIdAfterSaving)
{
    Ref<AddressBookPerson> p = AddressBookPerson::withAddressBook(*book);
    p->setValue("Ada", AddressBookFirstNameProperty);
    p->setValue("Lovelace", AddressBookLastNameProperty);
    p->setValue("Countess", AddressBookNicknameProperty);
    auto g = make<AddressBookGroup>();
    g->setValue("Engineers", AddressBookGroupNameProperty);
    ASSERT_TRUE(book->addRecord(g));
    EXPECT_TRUE(book->hasUnsavedChanges());
    std::string pid = p->uniqueId(), gid = g->uniqueId();
    EXPECT_NE(pid, gid);

    reopen();
    ASSERT_TRUE(person(pid));
    EXPECT_EQ(person(pid)->firstName(), "Ada");
    EXPECT_EQ(person(pid)->lastName(), "Lovelace");
    EXPECT_EQ(person(pid)->nickname(), "Countess");
    EXPECT_EQ(person(pid)->valueForProperty(AddressBookUIDProperty), Value(pid));
    ASSERT_TRUE(group(gid));
    EXPECT_EQ(group(gid)->name(), "Engineers");
    EXPECT_EQ(book->people().size(), 1u);
    EXPECT_EQ(book->groups().size(), 1u);
    EXPECT_EQ(book->recordForUniqueId("no such card"), nullptr);
}

TEST_P(AddressBookInterfaceTest, AddingRefusesDuplicatesAndCardsOfOtherBooks)
{
    auto p = make<AddressBookPerson>("same-id");
    Error error;
    EXPECT_TRUE(book->addRecord(p, &error));
    EXPECT_TRUE(book->addRecord(p, &error)) << "adding a card of this book again changes nothing";
    EXPECT_FALSE(book->addRecord(make<AddressBookPerson>("same-id"), &error));
    EXPECT_EQ(error.code, AddressBookInvalidRecordError);

    auto other = make<MemoryAddressBook>();
    EXPECT_FALSE(other->addRecord(p, &error));
    EXPECT_EQ(p->addressBook().get(), book.get());
}

TEST_P(AddressBookInterfaceTest, CustomPropertiesNeedARegisteredTypeAndKeepIt)
{
    Ref<AddressBookPerson> p = AddressBookPerson::withAddressBook(*book);
    const std::string count = "com.varoworks.Zarvik.ResourceCount";
    EXPECT_FALSE(p->setValue(2.5, count)) << "unknown until registered";
    EXPECT_EQ(book->addPropertiesAndTypes({{count, AddressBookPropertyType::Real},
                                           {"note", AddressBookPropertyType::String},
                                           {AddressBookFirstNameProperty, AddressBookPropertyType::Real}}),
              2u);
    EXPECT_EQ(book->addPropertiesAndTypes({{count, AddressBookPropertyType::String}}), 0u);
    EXPECT_EQ(p->typeOfProperty(count), AddressBookPropertyType::Real);
    EXPECT_EQ(p->typeOfProperty(AddressBookFirstNameProperty), AddressBookPropertyType::String);

    EXPECT_FALSE(p->setValue("many", count)) << "a text is not a real";
    EXPECT_TRUE(p->setValue(2, count));
    EXPECT_TRUE(p->valueForProperty(count).isReal()) << "integers are stored as reals";
    EXPECT_TRUE(p->setValue("line one\nline two; with, separators", "note"));
    EXPECT_FALSE(p->setValue(1, AddressBookFirstNameProperty));
    EXPECT_FALSE(p->setValue("X", AddressBookUIDProperty));
    std::string pid = p->uniqueId();

    reopen();
    EXPECT_EQ(person(pid)->valueForProperty(count), Value(2.0));
    EXPECT_EQ(person(pid)->valueForProperty("note"), Value("line one\nline two; with, separators"));
    EXPECT_EQ(book->typeOfCustomProperty(count), AddressBookPropertyType::Real);
}

TEST_P(AddressBookInterfaceTest, EmailAddressesKeepIdentifiersLabelsAndPrimary)
{
    Ref<AddressBookPerson> p = AddressBookPerson::withAddressBook(*book);
    AddressBookMultiValue emails;
    std::string home = emails.addValue("ada@home.example", AddressBookEmailHomeLabel);
    std::string work = emails.addValue("ada@work.example", AddressBookEmailWorkLabel);
    EXPECT_EQ(emails.primaryIdentifier(), home) << "the first entry starts as primary";
    EXPECT_TRUE(emails.setPrimaryIdentifier(work));
    EXPECT_FALSE(emails.setPrimaryIdentifier("unknown"));
    p->setEmailAddresses(emails);
    std::string pid = p->uniqueId();

    reopen();
    const AddressBookMultiValue& back = person(pid)->emailAddresses();
    EXPECT_EQ(back, emails);
    EXPECT_EQ(back.primaryValue(), "ada@work.example");
    EXPECT_EQ(back.labelAtIndex(*back.indexForIdentifier(home)), AddressBookEmailHomeLabel);
    EXPECT_EQ(person(pid)->valueForProperty(AddressBookEmailProperty),
              Value(ValueArray{"ada@home.example", "ada@work.example"}));
}

TEST_P(AddressBookInterfaceTest, GroupsKeepMembersAndSubgroupsWithoutCycles)
{
    Ref<AddressBookPerson> a = AddressBookPerson::withAddressBook(*book);
    Ref<AddressBookPerson> b = AddressBookPerson::withAddressBook(*book);
    auto team = make<AddressBookGroup>(), department = make<AddressBookGroup>();
    book->addRecord(team);
    book->addRecord(department);
    EXPECT_TRUE(team->addMember(a));
    EXPECT_TRUE(team->addMember(b));
    EXPECT_FALSE(team->addMember(a));
    EXPECT_TRUE(department->addSubgroup(team));
    EXPECT_FALSE(team->addSubgroup(department)) << "a group may not come to contain itself";
    EXPECT_FALSE(team->addSubgroup(team));
    std::string tid = team->uniqueId(), did = department->uniqueId(), aid = a->uniqueId(), bid = b->uniqueId();

    reopen();
    ASSERT_EQ(group(tid)->members().size(), 2u);
    EXPECT_EQ(group(tid)->members()[0]->uniqueId(), aid);
    ASSERT_EQ(group(did)->subgroups().size(), 1u);
    EXPECT_EQ(group(did)->subgroups()[0], group(tid));

    EXPECT_TRUE(book->removeRecord(*person(bid)));
    EXPECT_FALSE(book->removeRecord(*make<AddressBookPerson>()));
    EXPECT_EQ(group(tid)->members().size(), 1u) << "a removed card leaves its groups";
    reopen();
    EXPECT_EQ(book->recordForUniqueId(bid), nullptr);
    EXPECT_EQ(group(tid)->members().size(), 1u);
}

TEST_P(AddressBookInterfaceTest, NameOrderingFlagsAndPictureArePersonData)
{
    Ref<AddressBookPerson> p = AddressBookPerson::withAddressBook(*book);
    EXPECT_TRUE(p->setValue(AddressBookLastNameFirst, AddressBookPersonFlagsProperty));
    const Data picture{0x89, 'P', 'N', 'G', 0, 1, 2, 255};
    p->setImageData(picture);
    Ref<AddressBookPerson> q = AddressBookPerson::withAddressBook(*book);
    book->setDefaultNameOrdering(AddressBookLastNameFirst);
    EXPECT_EQ(book->defaultNameOrdering(), AddressBookLastNameFirst);
    std::string pid = p->uniqueId(), qid = q->uniqueId();

    reopen();
    EXPECT_EQ(person(pid)->flags() & AddressBookNameOrderingMask, AddressBookLastNameFirst);
    EXPECT_EQ(person(pid)->imageData(), picture);
    EXPECT_EQ(person(qid)->flags(), 0) << "no flags set reads as the default ordering";
    EXPECT_TRUE(person(qid)->imageData().empty());
}

TEST_P(AddressBookInterfaceTest, UnsavedChangesFollowEditsAndSaves)
{
    Ref<AddressBookPerson> p = AddressBookPerson::withAddressBook(*book);
    reopen();
    p = book->people().at(0);
    EXPECT_FALSE(book->hasUnsavedChanges());
    p->setValue("Ada", AddressBookFirstNameProperty);
    EXPECT_TRUE(book->hasUnsavedChanges());
    reopen();
    book->removeRecord(*book->people().at(0));
    EXPECT_TRUE(book->hasUnsavedChanges());
    reopen();
    EXPECT_TRUE(book->people().empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, AddressBookInterfaceTest, ::testing::ValuesIn(stores),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
