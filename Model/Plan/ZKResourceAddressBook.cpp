// The link of a resource to an address-book card: reading the card into the
// resource, writing the resource into cards, and the resource's picture.

#include "Model/Plan/ZKResource.h"

#include "Model/Plan/ModelStrings.h"
#include "Platform/AddressBook/MemoryAddressBook.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <set>

namespace zk {

const char* const ZKABResourceCount = "com.varoworks.Zarvik.ResourceCount";
const char* const ZKABResourceUseCost = "com.varoworks.Zarvik.ResourceUseCost";
const char* const ZKABResourceCostPerHour = "com.varoworks.Zarvik.ResourceCostPerHour";
const char* const ZKABResourceEfficiency = "com.varoworks.Zarvik.ResourceEfficiency";

namespace {

Ref<AddressBook>& sharedAddressBookSlot()
{
    static Ref<AddressBook> book;
    return book;
}

// "Resource 4" gives "Resource 1": the text up to and including its last
// blank followed by "1", when the leading integer after that blank is above
// 0; none otherwise.
std::optional<std::string> baseNameForUniquedName(const std::string& name)
{
    const size_t blank = name.rfind(' ');
    if (blank == std::string::npos)
        return std::nullopt;
    size_t i = blank + 1;
    // Leading digits only; anything after them is allowed.
    bool positive = false;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') {
        if (name[i] != '0')
            positive = true;
        ++i;
    }
    if (!positive)
        return std::nullopt;
    return name.substr(0, blank + 1) + "1";
}

std::string defaultResourceTitle()
{
    const std::string key = "Default Resource Title";
    const std::string text = localizedModelText(key);
    return text == key ? std::string("Resource 1") : text;
}

// The single-precision value of a custom number property, as the card keeps
// it; none when the card does not have it.
std::optional<float> cardNumber(const AddressBookRecord& record, const char* property)
{
    const Value value = record.valueForProperty(property);
    if (!value.isNumber())
        return std::nullopt;
    return float(value.doubleValue());
}

std::string cardPersonName(const AddressBookPerson& person)
{
    const std::string nickname = person.nickname();
    if (!nickname.empty())
        return nickname;
    const std::string first = person.firstName();
    const std::string last = person.lastName();
    if (!first.empty() && !last.empty()) {
        int64_t ordering = person.flags() & AddressBookNameOrderingMask;
        if (ordering == AddressBookDefaultNameOrdering) {
            Ref<AddressBook> book = person.addressBook();
            if (!book)
                book = ZKResource::sharedAddressBook();
            ordering = book->defaultNameOrdering();
        }
        const bool lastFirst = ordering == AddressBookLastNameFirst;
        return formatLocalized(localizedModelText("%@ %@"), {lastFirst ? last : first, lastFirst ? first : last});
    }
    std::string name = !last.empty() ? last : first;
    if (name.empty())
        name = person.emailAddresses().primaryValue();
    if (name.empty())
        name = localizedModelText("Resource");
    return name;
}

} // namespace

// --- Shared address book

Ref<AddressBook> ZKResource::sharedAddressBook()
{
    Ref<AddressBook>& book = sharedAddressBookSlot();
    if (!book)
        book = make<MemoryAddressBook>();
    return book;
}

void ZKResource::setSharedAddressBook(Ref<AddressBook> addressBook)
{
    sharedAddressBookSlot() = std::move(addressBook);
}

// --- E-mail

std::optional<std::string> ZKResource::emailAddress() const
{
    if (emailAddress_)
        return emailAddress_;
    if (auto person = dynamicRefCast<AddressBookPerson>(addressBookRecord_)) {
        std::string primary = person->emailAddresses().primaryValue();
        if (!primary.empty())
            return primary;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> ZKResource::emailAddressList() const
{
    auto person = dynamicRefCast<AddressBookPerson>(addressBookRecord_);
    if (!person || person->emailAddresses().empty())
        return std::nullopt;
    std::vector<std::string> list;
    for (const auto& entry : person->emailAddresses().entries())
        list.push_back(entry.value);
    return list;
}

// --- Linking

void ZKResource::setAddressBookRecord(Ref<AddressBookRecord> record)
{
    if (record == addressBookRecord_)
        return;
    Ref<ZKResource> self(this);
    registerInverse([self, old = addressBookRecord_] { self->setAddressBookRecord(old); },
                    record ? "Use Address Book Card" : "Stop Using Address Book Card");
    willChangeValueForKey("emailAddress");
    addressBookRecord_ = std::move(record);
    willChangeValueForKey("image");
    image_ = nullptr;
    didChangeValueForKey("image");
    didChangeValueForKey("emailAddress");
    if (!addressBookRecord_)
        return;
    // A resource still named with the default title takes the card's values;
    // one the user named keeps them. The empty name counts as a user's name.
    if (baseNameForUniquedName(name_) != defaultResourceTitle())
        return;
    getInfoFromAddressBook();
    // The setters of the read name their own steps; the user's step is the
    // link.
    if (UndoManager* undo = undoManager())
        undo->setActionName(localizedModelText("Use Address Book Card"));
}

// --- Reading the card

void ZKResource::getInfoFromAddressBook()
{
    if (!addressBookRecord_)
        return;
    if (auto group = dynamicRefCast<AddressBookGroup>(addressBookRecord_)) {
        setName(group->name());
        auto takeCard = [this](Ref<AddressBookRecord> card) {
            Ref<ZKResource> child = childWithAddressBookRecord(*card);
            if (!child) {
                child = make<ZKResource>();
                child->setAddressBookRecord(card);
                insertObject(child, countOfChildren());
            }
            child->getInfoFromAddressBook();
        };
        // Copies: reading a member may not change the card, but the lists
        // must not move under the loop either way.
        const auto subgroups = group->subgroups();
        for (const auto& subgroup : subgroups)
            takeCard(subgroup);
        const auto members = group->members();
        for (const auto& member : members)
            takeCard(member);
        return;
    }
    auto person = dynamicRefCast<AddressBookPerson>(addressBookRecord_);
    if (!person)
        return;
    while (countOfChildren() > 0) {
        if (!removeObjectFromChildrenAtIndex(0))
            break;
    }
    setName(cardPersonName(*person));
    // Before the type change, as a resource still of type group ignores the
    // units.
    if (auto units = cardNumber(*person, ZKABResourceCount))
        setUnitsAvailable(*units);
    if (auto cost = cardNumber(*person, ZKABResourceUseCost))
        setCostPerUse(*cost);
    if (auto cost = cardNumber(*person, ZKABResourceCostPerHour))
        setCostPerHour(*cost);
    if (auto efficiency = cardNumber(*person, ZKABResourceEfficiency))
        setEfficiency(*efficiency);
    setResourceType(ZKResourceType::staff());
}

// --- Writing cards

void ZKResource::setInfoIntoAddressBook()
{
    Ref<AddressBook> book = sharedAddressBook();
    if (isGroup())
        setInfoIntoGroupCard(*book);
    else
        setInfoIntoPersonCard(*book);
}

void ZKResource::setInfoIntoGroupCard(AddressBook& book)
{
    Ref<AddressBookGroup> group = dynamicRefCast<AddressBookGroup>(addressBookRecord_);
    if (!group) {
        group = make<AddressBookGroup>();
        book.addRecord(group);
        // The card linked before belongs to the user: it is unlinked, never
        // removed from the address book.
        addressBookRecord_ = group;
        image_ = nullptr;
    }
    group->setValue(Value(name_), AddressBookGroupNameProperty);

    std::set<const AddressBookRecord*> members;
    for (const auto& member : group->members())
        members.insert(member.get());
    std::set<const AddressBookRecord*> subgroups;
    for (const auto& subgroup : group->subgroups())
        subgroups.insert(subgroup.get());

    const std::vector<Ref<ZKResource>> children = childResources();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ZKResource& child = **it;
        if (child.isGroup())
            child.setInfoIntoGroupCard(book);
        else
            child.setInfoIntoPersonCard(book);
        const Ref<AddressBookRecord>& card = child.addressBookRecord_;
        if (!card)
            continue;
        if (members.erase(card.get()) || subgroups.erase(card.get()))
            continue;
        if (auto subgroup = dynamicRefCast<AddressBookGroup>(card))
            group->addSubgroup(subgroup);
        else if (auto person = dynamicRefCast<AddressBookPerson>(card))
            group->addMember(person);
    }

    // Cards of members no longer among the children leave the group (and
    // stay in the address book).
    const auto cardMembers = group->members();
    for (const auto& member : cardMembers) {
        if (members.contains(member.get()))
            group->removeMember(*member);
    }
    const auto cardSubgroups = group->subgroups();
    for (const auto& subgroup : cardSubgroups) {
        if (subgroups.contains(subgroup.get()))
            group->removeSubgroup(*subgroup);
    }
}

void ZKResource::setInfoIntoPersonCard(AddressBook& book)
{
    Ref<AddressBookPerson> person = dynamicRefCast<AddressBookPerson>(addressBookRecord_);
    const bool isNewCard = !person;
    if (isNewCard)
        person = AddressBookPerson::withAddressBook(book);
    // The custom properties are known per address book; the linked card may
    // belong to another one than the shared book.
    Ref<AddressBook> cardBook = person->addressBook();
    AddressBook& typesBook = cardBook ? *cardBook : book;
    if (!typesBook.typeOfCustomProperty(ZKABResourceCount)) {
        typesBook.addPropertiesAndTypes({{ZKABResourceCount, AddressBookPropertyType::Real},
                                         {ZKABResourceUseCost, AddressBookPropertyType::Real},
                                         {ZKABResourceCostPerHour, AddressBookPropertyType::Real},
                                         {ZKABResourceEfficiency, AddressBookPropertyType::Real}});
    }

    const size_t blank = name_.find(' ');
    if (blank == std::string::npos) {
        person->setValue(Value(name_), AddressBookNicknameProperty);
    } else if (isNewCard) {
        // A linked card's names are the user's and stay as they are.
        person->setValue(Value(name_.substr(0, blank)), AddressBookFirstNameProperty);
        person->setValue(Value(name_.substr(blank + 1)), AddressBookLastNameProperty);
    }

    // The stored values, not those a group or material would compute.
    person->setValue(Value(unitsAvailable_), ZKABResourceCount);
    person->setValue(Value(costPerUse_), ZKABResourceUseCost);
    person->setValue(Value(costPerHour_), ZKABResourceCostPerHour);
    person->setValue(Value(efficiency_), ZKABResourceEfficiency);

    if (emailAddress_) {
        AddressBookMultiValue emails;
        emails.addValue(*emailAddress_, AddressBookEmailWorkLabel);
        person->setEmailAddresses(std::move(emails));
    }

    if (isNewCard) {
        // The card linked before belongs to the user: it is unlinked, never
        // removed from the address book.
        addressBookRecord_ = person;
        image_ = nullptr;
    }
}

// --- Comparing

bool ZKResource::addressRecordDiffersFromResourceInfo() const
{
    if (!addressBookRecord_)
        return true;
    if (addressBookRecord_->isGroup() != isGroup())
        return true;
    if (auto group = dynamicRefCast<AddressBookGroup>(addressBookRecord_))
        return group->name() != name_;
    // Both sides at single precision: the card's numbers are read that way,
    // so a value just written compares equal.
    auto differs = [this](double stored, const char* property, float missing) {
        return float(stored) != cardNumber(*addressBookRecord_, property).value_or(missing);
    };
    return differs(unitsAvailable_, ZKABResourceCount, 1.0f) || differs(costPerUse_, ZKABResourceUseCost, 0.0f) ||
           differs(costPerHour_, ZKABResourceCostPerHour, 0.0f) ||
           differs(efficiency_, ZKABResourceEfficiency, 1.0f);
}

// --- Finding the resource of a card

Ref<ZKResource> ZKResource::descendentWithAddressBookRecord(const AddressBookRecord& record) const
{
    if (addressBookRecord_.get() == &record)
        return Ref<ZKResource>(const_cast<ZKResource*>(this));
    const std::vector<Ref<ZKResource>> children = childResources();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Ref<ZKResource> found = (*it)->descendentWithAddressBookRecord(record))
            return found;
    }
    return nullptr;
}

Ref<ZKResource> ZKResource::childWithAddressBookRecord(const AddressBookRecord& record) const
{
    const std::vector<Ref<ZKResource>> children = childResources();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->addressBookRecord_.get() == &record)
            return *it;
    }
    return nullptr;
}

// --- Picture

Ref<ZKResourceImage> ZKResource::image() const
{
    const Ref<ZKResourceType> type = resourceType();
    const uint64_t rank = type ? type->rank() : ~uint64_t(0);
    if (image_ && imageTypeRank_ == rank)
        return image_;
    image_ = nullptr;
    if (auto person = dynamicRefCast<AddressBookPerson>(addressBookRecord_); person && !person->imageData().empty()) {
        image_ = make<ZKResourceImage>(std::string(), person->imageData());
    } else {
        const char* name = isStaff()       ? "genericResourceCircle"
                           : isGroup()     ? "genericResourceGroupCircle"
                           : isEquipment() ? "genericEquipmentCircle"
                           : isMaterial()  ? "genericMaterialCircle"
                                           : nullptr;
        if (!name)
            return nullptr;
        image_ = make<ZKResourceImage>(name, Data());
    }
    imageTypeRank_ = rank;
    return image_;
}

} // namespace zk
