#pragma once
// Names and types of card properties, name-ordering flags and the error
// domain of the address book.

#include <cstdint>

namespace zk {

// Standard properties. Persons: first name, last name, nickname, flags,
// e-mail (a multi-value, see AddressBookMultiValue); groups: group name.
// Both: the unique id (read only).
inline constexpr const char* AddressBookUIDProperty = "UID";
inline constexpr const char* AddressBookFirstNameProperty = "First";
inline constexpr const char* AddressBookLastNameProperty = "Last";
inline constexpr const char* AddressBookNicknameProperty = "Nickname";
inline constexpr const char* AddressBookPersonFlagsProperty = "PersonFlags";
inline constexpr const char* AddressBookEmailProperty = "Email";
inline constexpr const char* AddressBookGroupNameProperty = "GroupName";

// The same properties under the names that card-reading code elsewhere
// uses for them.
inline constexpr const char* kABUIDProperty = AddressBookUIDProperty;
inline constexpr const char* kABFirstNameProperty = AddressBookFirstNameProperty;
inline constexpr const char* kABLastNameProperty = AddressBookLastNameProperty;
inline constexpr const char* kABNicknameProperty = AddressBookNicknameProperty;
inline constexpr const char* kABPersonFlags = AddressBookPersonFlagsProperty;
inline constexpr const char* kABEmailProperty = AddressBookEmailProperty;
inline constexpr const char* kABGroupNameProperty = AddressBookGroupNameProperty;

// Labels of e-mail entries.
inline constexpr const char* AddressBookEmailWorkLabel = "work";
inline constexpr const char* AddressBookEmailHomeLabel = "home";
inline constexpr const char* AddressBookEmailOtherLabel = "other";
inline constexpr const char* kABEmailWorkLabel = AddressBookEmailWorkLabel;

// Name ordering: the bits of a person's flags masked with
// AddressBookNameOrderingMask; AddressBookDefaultNameOrdering (0) defers to
// the address book's defaultNameOrdering().
inline constexpr int64_t AddressBookNameOrderingMask = 0x38;
inline constexpr int64_t AddressBookDefaultNameOrdering = 0;
inline constexpr int64_t AddressBookLastNameFirst = 0x10;
inline constexpr int64_t AddressBookFirstNameFirst = 0x20;

// Types of custom properties (registered per address book with
// addPropertiesAndTypes) and of the standard ones.
enum class AddressBookPropertyType : int {
    String = 1,
    Integer = 2,
    Real = 3,
    Data = 4,
    MultiString = 5,
};

inline constexpr const char* AddressBookErrorDomain = "AddressBookErrorDomain";
enum AddressBookErrorCode : long {
    AddressBookMalformedCardError = 1,   // a vCard text is not a card we can read
    AddressBookCardTooLargeError = 2,    // a file or value is above the size we accept
    AddressBookFileError = 3,            // reading or writing a file failed
    AddressBookChangedOnDiskError = 4,   // a card file changed since it was read; left alone
    AddressBookInvalidRecordError = 5,   // a record cannot be added (in another book, duplicate id)
};

} // namespace zk
