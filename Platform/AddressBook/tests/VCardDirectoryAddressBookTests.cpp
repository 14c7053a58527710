#include "Platform/AddressBook/VCardDirectoryAddressBook.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace zk;

namespace {

const char* const userCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:user-card\r\n"
    "FN:Dr. Ada Lovelace\r\n"
    "N:Lovelace;Ada;;Dr.;\r\n"
    "TEL;TYPE=CELL:+44 20 7946 0000\r\n"
    "NOTE:Keep this\r\n"
    "END:VCARD\r\n";

const char* const userGroup =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "KIND:group\r\n"
    "UID:urn:uuid:team\r\n"
    "FN:Team\r\n"
    "MEMBER:urn:uuid:user-card\r\n"
    "MEMBER:urn:uuid:somebody-we-cannot-read\r\n"
    "END:VCARD\r\n";

class VCardDirectoryTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder;

    Ref<VCardDirectoryAddressBook> open()
    {
        Error error;
        Ref<VCardDirectoryAddressBook> book = VCardDirectoryAddressBook::open(folder.path(), &error);
        EXPECT_TRUE(book) << error.description();
        return book;
    }
    // File times may not move within one clock tick; a rewrite of the same
    // size must still count as a change, so the inode changes too.
    void replaceOnDisk(const std::string& name, const std::string& text)
    {
        folder.write(name + ".new", text);
        std::filesystem::rename(folder.path() / (name + ".new"), folder.path() / name);
    }
};

TEST_F(VCardDirectoryTest, UnreadableFilesAreListedAndNeverTouched)
{
    folder.write("good.vcf", userCard);
    folder.write("broken.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
    folder.write("twin.vcf", userCard);  // the same UID again
    folder.write("notes.txt", "not a card");
    std::filesystem::create_symlink("/etc/passwd", folder.path() / "link.vcf");

    Ref<VCardDirectoryAddressBook> book = open();
    ASSERT_EQ(book->people().size(), 1u);
    ASSERT_EQ(book->loadErrors().size(), 3u);
    std::string messages;
    for (const Error& e : book->loadErrors())
        messages += e.localizedDescription + "\n";
    EXPECT_NE(messages.find("broken.vcf: line 2: unsupported vCard version"), std::string::npos) << messages;
    EXPECT_NE(messages.find("link.vcf:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("twin.vcf: another card file has the UID user-card"), std::string::npos) << messages;

    book->people()[0]->setValue("Augusta", AddressBookFirstNameProperty);
    AddressBookPerson::withAddressBook(*book);
    Error error;
    ASSERT_TRUE(book->save(&error)) << error.description();
    EXPECT_EQ(folder.read("broken.vcf"), "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
    EXPECT_EQ(folder.read("twin.vcf"), userCard);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.vcf"));
    EXPECT_EQ(folder.fileCount(), 6u) << "one new card file, no temporary files left";
}

TEST_F(VCardDirectoryTest, RewritingAUsersCardKeepsWhatWeDoNotModel)
{
    folder.write("ada.vcf", userCard);
    Ref<VCardDirectoryAddressBook> book = open();
    Ref<AddressBookPerson> ada = book->people().at(0);
    AddressBookMultiValue emails;
    emails.addValue("ada@work.example", AddressBookEmailWorkLabel);
    ada->setEmailAddresses(emails);
    Error error;
    ASSERT_TRUE(book->save(&error)) << error.description();

    std::string text = folder.read("ada.vcf");
    EXPECT_NE(text.find("VERSION:3.0"), std::string::npos) << "a card keeps its version";
    EXPECT_NE(text.find("FN:Dr. Ada Lovelace"), std::string::npos) << "unchanged names keep the card's FN";
    EXPECT_NE(text.find("N:Lovelace;Ada;;Dr.;"), std::string::npos);
    EXPECT_NE(text.find("TEL;TYPE=CELL:+44 20 7946 0000"), std::string::npos);
    EXPECT_NE(text.find("NOTE:Keep this"), std::string::npos);
    EXPECT_NE(text.find("ada@work.example"), std::string::npos);

    ada->setValue("Augusta", AddressBookFirstNameProperty);
    ASSERT_TRUE(book->save(&error)) << error.description();
    EXPECT_NE(folder.read("ada.vcf").find("FN:Augusta Lovelace"), std::string::npos);
}

TEST_F(VCardDirectoryTest, CustomValuesOfAConflictingTypeAreWrittenBack)
{
    folder.write("a.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nX-ZK-PROPERTY;X-NAME=n;X-TYPE=integer:3\r\nEND:VCARD\r\n");
    folder.write("b.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:b\r\nX-ZK-PROPERTY;X-NAME=n;X-TYPE=string:three\r\nEND:VCARD\r\n");
    Ref<VCardDirectoryAddressBook> book = open();
    EXPECT_EQ(book->recordForUniqueId("a")->valueForProperty("n"), Value(3));
    EXPECT_TRUE(book->recordForUniqueId("b")->valueForProperty("n").isNull()) << "the name is an integer here";
    book->recordForUniqueId("b")->setValue("B", AddressBookNicknameProperty);
    Error error;
    ASSERT_TRUE(book->save(&error)) << error.description();
    EXPECT_NE(folder.read("b.vcf").find("X-ZK-PROPERTY;X-NAME=n;X-TYPE=string:three"), std::string::npos);
}

TEST_F(VCardDirectoryTest, GroupsKeepMembersTheyCannotResolve)
{
    folder.write("ada.vcf", userCard);
    folder.write("team.vcf", userGroup);
    Ref<VCardDirectoryAddressBook> book = open();
    Ref<AddressBookGroup> team = book->groups().at(0);
    ASSERT_EQ(team->members().size(), 1u);
    Ref<AddressBookPerson> grace = AddressBookPerson::withAddressBook(*book);
    team->addMember(grace);
    Error error;
    ASSERT_TRUE(book->save(&error)) << error.description();

    std::string text = folder.read("team.vcf");
    EXPECT_NE(text.find("MEMBER:urn:uuid:user-card"), std::string::npos) << text;
    EXPECT_NE(text.find("MEMBER:urn:uuid:" + grace->uniqueId()), std::string::npos) << text;
    EXPECT_NE(text.find("MEMBER:urn:uuid:somebody-we-cannot-read"), std::string::npos) << text;
    EXPECT_NE(text.find("UID:urn:uuid:team"), std::string::npos) << "the UID is written as it was read";
}

TEST_F(VCardDirectoryTest, WritingANewCardNeverReplacesOrDeletesAnExistingOne)
{
    // The user's card that a resource is linked to, and a broken file that
    // holds the name a new card would take.
    folder.write("team.vcf", userGroup);
    folder.write("ABC.vcf", "not a card");
    Ref<VCardDirectoryAddressBook> book = open();
    Ref<AddressBookRecord> linked = book->recordForUniqueId("urn:uuid:team");
    ASSERT_TRUE(linked);

    auto person = make<AddressBookPerson>("ABC");
    person->setValue("Plotter", AddressBookNicknameProperty);
    ASSERT_TRUE(book->addRecord(person));
    Error error;
    ASSERT_TRUE(book->save(&error)) << error.description();

    EXPECT_EQ(folder.read("team.vcf"), userGroup);
    EXPECT_EQ(folder.read("ABC.vcf"), "not a card");
    EXPECT_EQ(book->fileNameForRecord(*person), "ABC-1.vcf");
    EXPECT_NE(folder.read("ABC-1.vcf").find("NICKNAME:Plotter"), std::string::npos);
    EXPECT_EQ(book->recordForUniqueId("urn:uuid:team"), linked);
}

TEST_F(VCardDirectoryTest, FileNamesFromIdsStayInsideTheFolder)
{
    Ref<VCardDirectoryAddressBook> book = open();
    auto person = make<AddressBookPerson>("../../outside/../x y");
    ASSERT_TRUE(book->addRecord(person));
    auto nameless = make<AddressBookPerson>("/../");
    ASSERT_TRUE(book->addRecord(nameless));
    Error error;
    ASSERT_TRUE(book->save(&error)) << error.description();
    EXPECT_EQ(book->fileNameForRecord(*person), "outsidexy.vcf");
    EXPECT_EQ(book->fileNameForRecord(*nameless), "card.vcf");
    EXPECT_EQ(folder.fileCount(), 2u);

    Ref<VCardDirectoryAddressBook> again = open();
    EXPECT_TRUE(again->recordForUniqueId("../../outside/../x y")) << "the id itself is kept in the card";
}

TEST_F(VCardDirectoryTest, CardsChangedOnDiskAreNeitherOverwrittenNorDeleted)
{
    folder.write("ada.vcf", userCard);
    folder.write("team.vcf", userGroup);
    Ref<VCardDirectoryAddressBook> book = open();
    std::string edited = std::string(userCard).replace(std::string(userCard).find("Keep this"), 9, "Edited!!!");
    replaceOnDisk("ada.vcf", edited);
    replaceOnDisk("team.vcf", userGroup);

    book->people().at(0)->setValue("Augusta", AddressBookFirstNameProperty);
    book->removeRecord(*book->groups().at(0));
    Ref<AddressBookPerson> fresh = AddressBookPerson::withAddressBook(*book);
    Error error;
    EXPECT_FALSE(book->save(&error));
    EXPECT_EQ(error.code, AddressBookChangedOnDiskError);
    EXPECT_EQ(folder.read("ada.vcf"), edited);
    EXPECT_TRUE(folder.exists("team.vcf"));
    EXPECT_FALSE(book->fileNameForRecord(*fresh).empty()) << "the other cards are still written";
    EXPECT_TRUE(book->hasUnsavedChanges());
}

TEST_F(VCardDirectoryTest, RemovingACardDeletesOnlyItsFile)
{
    folder.write("ada.vcf", userCard);
    folder.write("team.vcf", userGroup);
    Ref<VCardDirectoryAddressBook> book = open();
    ASSERT_TRUE(book->removeRecord(*book->people().at(0)));
    Error error;
    ASSERT_TRUE(book->save(&error)) << error.description();
    EXPECT_FALSE(folder.exists("ada.vcf"));
    EXPECT_TRUE(folder.exists("team.vcf"));
    EXPECT_NE(folder.read("team.vcf").find("MEMBER:urn:uuid:somebody-we-cannot-read"), std::string::npos);
}

TEST_F(VCardDirectoryTest, OpeningRefusesAMissingFolderAndOversizedFiles)
{
    Error error;
    EXPECT_FALSE(VCardDirectoryAddressBook::open(folder.path() / "missing", &error));
    EXPECT_EQ(error.code, AddressBookFileError);

    folder.write("huge.vcf", "");
    std::filesystem::resize_file(folder.path() / "huge.vcf", vCardMaximumSize + 1);
    Ref<VCardDirectoryAddressBook> book = open();
    ASSERT_EQ(book->loadErrors().size(), 1u);
    EXPECT_EQ(book->loadErrors()[0].code, AddressBookCardTooLargeError);
}

} // namespace
