#include "Platform/AddressBook/VCard.h"

#include <gtest/gtest.h>

#include <string>

using namespace zk;

namespace {

// A card as another program writes it: 3.0, folded lines, escapes, a
// preferred address, an embedded photo and properties we do not model.
const char* const foreignCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Example//Contacts//EN\r\n"
    "N:Lovelace;Ada;Augusta;Countess\\, of;\r\n"
    "FN:Ada Lovelace\r\n"
    "item1.EMAIL;type=INTERNET;type=HOME:ada@home.example\r\n"
    "EMAIL;TYPE=INTERNET,WORK,pref:ada@work.ex\r\n"
    " ample\r\n"
    "TEL;TYPE=CELL:+44 20 7946 0000\r\n"
    "ADR;TYPE=HOME:;;12 St James\\;s Square;London;;SW1Y 4JH;UK\r\n"
    "NOTE:first line\\nsecond line\r\n"
    "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0K\r\n"
    "UID:1234-abcd\r\n"
    "END:VCARD\r\n";

TEST(VCardTest, ReadsAForeignCardAndKeepsWhatItDoesNotModel)
{
    Error error;
    auto card = parseVCard(foreignCard, &error);
    ASSERT_TRUE(card) << error.description();
    EXPECT_EQ(card->version, VCardVersion::V3);
    EXPECT_EQ(card->uid, "1234-abcd");
    EXPECT_FALSE(card->isGroup);
    EXPECT_EQ(card->nameComponents[0], "Lovelace");
    EXPECT_EQ(card->nameComponents[1], "Ada");
    EXPECT_EQ(card->nameComponents[3], "Countess, of");
    ASSERT_EQ(card->emails.count(), 2u);
    EXPECT_EQ(card->emails.labelAtIndex(0), "home");
    EXPECT_EQ(card->emails.valueAtIndex(1), "ada@work.example") << "folded lines are joined";
    EXPECT_EQ(card->emails.primaryValue(), "ada@work.example") << "TYPE=pref marks the primary";
    EXPECT_EQ(card->photo, (Data{0x89, 'P', 'N', 'G', 0x0D, 0x0A}));
    EXPECT_EQ(card->photoMediaType, "image/png");
    EXPECT_EQ(card->unknownLines.size(), 4u);

    // Written and read again, nothing is lost.
    auto again = parseVCard(writeVCard(*card), &error);
    ASSERT_TRUE(again) << error.description();
    EXPECT_EQ(again->unknownLines, card->unknownLines);
    EXPECT_EQ(again->nameComponents, card->nameComponents);
    EXPECT_EQ(again->emails, card->emails);
    EXPECT_EQ(again->photo, card->photo);
    EXPECT_EQ(again->photoMediaType, card->photoMediaType);
}

TEST(VCardTest, WrittenCardsReadBackInBothVersions)
{
    for (VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
        VCardCard card;
        card.version = version;
        card.uid = "urn:uuid:0A1B";
        card.formattedName = "Zoë; \"Grace\", \\ Hopper\nline two";
        card.nameComponents = {"Hopper", "Grace", "", "", ""};
        card.nickname = "Amazing Grace";
        card.personFlags = 0x10;
        card.emails.addValue("g@one.example", "work", "id:with;separators");
        card.emails.addValue("g@two.example", "home", "second");
        card.emails.setPrimaryIdentifier("second");
        card.photo = Data(300, 0xAB);
        card.photoMediaType = "image/jpeg";
        card.customValues = {{"com.example.Real", 0.1}, {"com.example.Int", int64_t(-7)},
                             {"com.example.Text", "a;b,c"}, {"com.example.Data", Data{0, 1, 2}}};

        std::string text = writeVCard(card);
        Error error;
        auto back = parseVCard(text, &error);
        ASSERT_TRUE(back) << error.description() << "\n" << text;
        EXPECT_EQ(back->version, version);
        EXPECT_EQ(back->uid, card.uid);
        EXPECT_EQ(back->formattedName, card.formattedName);
        EXPECT_EQ(back->nameComponents, card.nameComponents);
        EXPECT_EQ(back->nickname, card.nickname);
        EXPECT_EQ(back->personFlags, card.personFlags);
        EXPECT_EQ(back->emails, card.emails);
        EXPECT_EQ(back->photo, card.photo);
        EXPECT_EQ(back->photoMediaType, card.photoMediaType);
        EXPECT_EQ(back->customValues, card.customValues);
        EXPECT_TRUE(back->unknownLines.empty());
    }
}

TEST(VCardTest, LongLinesFoldAt75OctetsBetweenCharacters)
{
    for (size_t pad = 0; pad < 4; ++pad) {
        VCardCard card;
        card.formattedName = std::string(pad, 'x');
        for (int i = 0; i < 100; ++i)
            card.formattedName += "\u00EB\u20AC";  // two- and three-byte characters
        std::string text = writeVCard(card);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            EXPECT_LE(end - start, 75u);
            if (text[start] == ' ') {
                EXPECT_NE(uint8_t(text[start + 1]) & 0xC0, 0x80) << "a fold splits a character";
            }
            start = end + 2;
        }
        Error error;
        auto back = parseVCard(text, &error);
        ASSERT_TRUE(back) << error.description();
        EXPECT_EQ(back->formattedName, card.formattedName);
    }
}

TEST(VCardTest, GroupsListTheirMembers)
{
    VCardCard group;
    group.isGroup = true;
    group.uid = "g1";
    group.formattedName = "Team";
    group.members = {"urn:uuid:a", "urn:uuid:b"};
    Error error;
    auto back = parseVCard(writeVCard(group), &error);
    ASSERT_TRUE(back) << error.description();
    EXPECT_TRUE(back->isGroup);
    EXPECT_EQ(back->formattedName, "Team");
    EXPECT_EQ(back->members, group.members);
}

// A card read and written must write the same text when read again, also
// for the repeated N lines that a group card of either version may carry.
TEST(VCardTest, RepeatedNameLinesWriteTheSameCardTwice)
{
    for (const char* version : {"3.0", "4.0"}) {
        const std::string text = std::string("BEGIN:VCARD\r\nVERSION:") + version +
                                 "\r\nKIND:group\r\nFN:Team\r\nN:\r\nN:\r\nN:Other;;;;\r\nEND:VCARD\r\n";
        Error error;
        std::optional<VCardCard> card = parseVCard(text, &error);
        ASSERT_TRUE(card) << version << ": " << error.description();
        const std::string once = writeVCard(*card);
        std::optional<VCardCard> again = parseVCard(once, &error);
        ASSERT_TRUE(again) << version << ": " << error.description();
        EXPECT_EQ(writeVCard(*again), once) << version;
    }
}

TEST(VCardTest, MalformedCardsGiveAnErrorNamingTheLine)
{
    struct Case {
        const char* what;
        std::string text;
        const char* expected;  // part of the message
    };
    const std::string head = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    const Case cases[] = {
        {"empty", "", "no BEGIN:VCARD"},
        {"no BEGIN", "VERSION:4.0\r\nFN:x\r\nEND:VCARD\r\n", "line 1: the card does not start with BEGIN:VCARD"},
        {"no END", head + "FN:x\r\n", "no END:VCARD"},
        {"second card", head + "END:VCARD\r\nBEGIN:VCARD\r\n", "line 4: a second card"},
        {"nested card", head + "BEGIN:VCARD\r\n", "line 3: a card inside a card"},
        {"old version", "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n", "line 2: unsupported vCard version '2.1'"},
        {"no version", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n", "no VERSION"},
        {"no colon", head + "FN x\r\nEND:VCARD\r\n", "line 3: no ':' after FN"},
        {"no name", head + ":value\r\nEND:VCARD\r\n", "line 3: no property name"},
        {"open quote", head + "EMAIL;X-ZK-ID=\"abc:x@y\r\nEND:VCARD\r\n", "line 3: a quoted parameter value"},
        {"quote outside quotes", head + "EMAIL;X-ZK-ID=a\"b:x@y\r\nEND:VCARD\r\n", "line 3: a parameter value of EMAIL holds a '\"'"},
        {"bad photo", head + "PHOTO:data:image/png;base64,@@@\r\nEND:VCARD\r\n", "line 3: PHOTO is not valid base64"},
        {"photo not base64", head + "PHOTO:data:image/png,abc\r\nEND:VCARD\r\n", "line 3: PHOTO data URI is not base64"},
        {"bad real", head + "X-ZK-PROPERTY;X-NAME=n;X-TYPE=real:abc\r\nEND:VCARD\r\n", "line 3: X-ZK-PROPERTY n is not a finite number"},
        {"infinite real", head + "X-ZK-PROPERTY;X-NAME=n;X-TYPE=real:inf\r\nEND:VCARD\r\n", "not a finite number"},
        {"unknown type", head + "X-ZK-PROPERTY;X-NAME=n;X-TYPE=date:1\r\nEND:VCARD\r\n", "unknown type 'date'"},
        {"no custom name", head + "X-ZK-PROPERTY;X-TYPE=real:1\r\nEND:VCARD\r\n", "has no X-NAME"},
        {"bad flags", head + "X-ZK-PERSON-FLAGS:sixteen\r\nEND:VCARD\r\n", "X-ZK-PERSON-FLAGS is not an integer"},
        {"bad pref", head + "EMAIL;PREF=0:a@b\r\nEND:VCARD\r\n", "PREF of EMAIL"},
        {"too many name parts", head + "N:a;b;c;d;e;f\r\nEND:VCARD\r\n", "N has more than five components"},
        {"not UTF-8", head + "FN:caf\xE9\r\nEND:VCARD\r\n", "line 3: the text is not UTF-8"},
        {"overlong UTF-8", head + "FN:\xC0\xAF\r\nEND:VCARD\r\n", "not UTF-8"},
        {"control character", head + "FN:a\rb\r\nEND:VCARD\r\n", "line 3: a control character"},
        {"text after end", head + "END:VCARD\r\nFN:x\r\n", "text after END:VCARD"},
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(parseVCard(c.text, &error)) << c.what;
        EXPECT_EQ(error.domain, AddressBookErrorDomain) << c.what;
        EXPECT_EQ(error.code, AddressBookMalformedCardError) << c.what;
        EXPECT_NE(error.localizedDescription.find(c.expected), std::string::npos)
            << c.what << ": " << error.localizedDescription;
    }

    Error error;
    EXPECT_FALSE(parseVCard(std::string(vCardMaximumSize + 1, 'A'), &error));
    EXPECT_EQ(error.code, AddressBookCardTooLargeError);
}

TEST(VCardTest, PhotoByReferenceIsKeptAndNotFetched)
{
    Error error;
    auto card = parseVCard("BEGIN:VCARD\nVERSION:4.0\nPHOTO:https://example.com/a.png\nEND:VCARD\n", &error);
    ASSERT_TRUE(card) << error.description();
    EXPECT_TRUE(card->photo.empty());
    EXPECT_EQ(card->unknownLines, std::vector<std::string>{"PHOTO:https://example.com/a.png"});
}

} // namespace
