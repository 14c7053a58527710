#include "App/ZKResourceVCard.h"

#include "Model/Plan/ZKResource.h"
#include "Platform/AddressBook/AddressBook.h"
#include "Platform/AddressBook/AddressBookGroup.h"
#include "Platform/AddressBook/AddressBookPerson.h"
#include "Platform/AddressBook/VCard.h"

#include <algorithm>
#include <cctype>

namespace zk {

namespace {

// The media type of a picture, by its first bytes; "" when unknown.
std::string pictureMediaType(const Data& picture)
{
    if (picture.size() >= 4 && picture[0] == 0x89 && picture[1] == 'P' && picture[2] == 'N' && picture[3] == 'G')
        return "image/png";
    if (picture.size() >= 2 && picture[0] == 0xFF && picture[1] == 0xD8)
        return "image/jpeg";
    return {};
}

VCardCard cardForResource(const ZKResource& resource)
{
    VCardCard card;
    card.formattedName = resource.name();
    const Ref<AddressBookRecord>& record = resource.addressBookRecord();
    if (record)
        card.uid = record->uniqueId();
    if (resource.isGroup()) {
        card.isGroup = true;
        return card;
    }
    card.nameComponents.resize(5);
    if (auto person = dynamicRefCast<AddressBookPerson>(record)) {
        card.nameComponents[0] = person->lastName();
        card.nameComponents[1] = person->firstName();
        card.nickname = person->nickname();
        card.emails = person->emailAddresses();
        card.photo = person->imageData();
        card.photoMediaType = pictureMediaType(card.photo);
        return card;
    }
    // A name of one word is a nickname, as when the resource writes a new
    // card of its own; "Ann Lee" is the given name, then the family name.
    const std::string& name = resource.name();
    if (size_t blank = name.find(' '); blank != std::string::npos) {
        card.nameComponents[1] = name.substr(0, blank);
        card.nameComponents[0] = name.substr(blank + 1);
    } else {
        card.nickname = name;
    }
    if (std::optional<std::string> email = resource.emailAddress())
        card.emails.addValue(*email, AddressBookEmailWorkLabel);
    return card;
}

bool isBeginLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    constexpr std::string_view begin = "BEGIN:VCARD";
    return line.size() == begin.size() && std::equal(line.begin(), line.end(), begin.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// The text cut before each "BEGIN:VCARD" line; what stands before the first
// one stays with it, so that the card reader refuses it. Stops once there
// are more cards than a paste takes.
std::vector<std::string_view> cardTexts(std::string_view text)
{
    std::vector<std::string_view> cards;
    size_t cardStart = 0;
    for (size_t lineStart = 0; lineStart < text.size() && cards.size() <= ZKMaximumPastedVCards;) {
        size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        if (lineStart > cardStart && isBeginLine(text.substr(lineStart, lineEnd - lineStart))) {
            cards.push_back(text.substr(cardStart, lineStart - cardStart));
            cardStart = lineStart;
        }
        lineStart = lineEnd + 1;
    }
    if (text.find_first_not_of(" \t\r\n", cardStart) != std::string_view::npos)
        cards.push_back(text.substr(cardStart));
    return cards;
}

std::string withoutURN(const std::string& uid)
{
    constexpr std::string_view prefix = "urn:uuid:";
    return uid.rfind(prefix, 0) == 0 ? uid.substr(prefix.size()) : uid;
}

Ref<AddressBookRecord> recordForCard(const VCardCard& card)
{
    if (!card.uid.empty()) {
        Ref<AddressBook> book = ZKResource::sharedAddressBook();
        if (Ref<AddressBookRecord> known = book->recordForUniqueId(card.uid))
            return known;
        if (Ref<AddressBookRecord> known = book->recordForUniqueId(withoutURN(card.uid)))
            return known;
    }
    std::string uid = card.uid.empty() ? AddressBookRecord::newUniqueId() : withoutURN(card.uid);
    if (card.isGroup) {
        Ref<AddressBookGroup> group = make<AddressBookGroup>(uid);
        group->setValue(Value(card.formattedName), AddressBookGroupNameProperty);
        return group;
    }
    Ref<AddressBookPerson> person = make<AddressBookPerson>(uid);
    const std::vector<std::string>& n = card.nameComponents;
    if (n.size() > 1 && !n[1].empty())
        person->setValue(Value(n[1]), AddressBookFirstNameProperty);
    if (!n.empty() && !n[0].empty())
        person->setValue(Value(n[0]), AddressBookLastNameProperty);
    // A card of a name alone (FN without N or NICKNAME) is still named.
    std::string nickname = card.nickname;
    if (nickname.empty() && (n.size() < 2 || (n[0].empty() && n[1].empty())))
        nickname = card.formattedName;
    if (!nickname.empty())
        person->setValue(Value(nickname), AddressBookNicknameProperty);
    if (card.personFlags)
        person->setValue(Value(*card.personFlags), AddressBookPersonFlagsProperty);
    person->setEmailAddresses(card.emails);
    person->setImageData(card.photo);
    return person;
}

} // namespace

std::string vCardTextForResources(const std::vector<Ref<ZKResource>>& resources)
{
    std::string text;
    for (const Ref<ZKResource>& resource : resources)
        text += writeVCard(cardForResource(*resource));
    return text;
}

std::optional<std::vector<Ref<AddressBookRecord>>> addressBookRecordsFromVCardText(std::string_view text, Error* error)
{
    if (text.size() > vCardMaximumSize) {
        fail(error, AddressBookErrorDomain, AddressBookMalformedCardError, "The contact cards are too large to read.");
        return std::nullopt;
    }
    std::vector<std::string_view> cards = cardTexts(text);
    if (cards.empty()) {
        fail(error, AddressBookErrorDomain, AddressBookMalformedCardError, "The text holds no contact card.");
        return std::nullopt;
    }
    if (cards.size() > ZKMaximumPastedVCards) {
        fail(error, AddressBookErrorDomain, AddressBookMalformedCardError,
             "The text holds more than " + std::to_string(ZKMaximumPastedVCards) + " contact cards.");
        return std::nullopt;
    }
    std::vector<Ref<AddressBookRecord>> records;
    for (size_t i = 0; i < cards.size(); ++i) {
        Error cardError;
        std::optional<VCardCard> card = parseVCard(cards[i], &cardError);
        if (!card) {
            fail(error, AddressBookErrorDomain, AddressBookMalformedCardError,
                 "Contact card " + std::to_string(i + 1) + ": " + cardError.localizedDescription);
            return std::nullopt;
        }
        records.push_back(recordForCard(*card));
    }
    return records;
}

} // namespace zk
