#pragma once
// Reading and writing one vCard (3.0 or 4.0) with the fields cards of the
// address book use. Content lines this reader does not model are kept
// verbatim and written back, so that rewriting a card loses nothing of it.
//
// Fields: UID, KIND (individual or group), FN, N, NICKNAME, EMAIL (TYPE
// labels, the preferred one as primary, identifiers in X-ZK-ID), PHOTO
// (embedded base64 only; a photo by URL is kept as an unknown line and never
// fetched), MEMBER (group members by UID), X-ZK-PERSON-FLAGS and
// X-ZK-PROPERTY (custom values: X-NAME, X-TYPE string, integer, real or
// data).
//
// The reader is strict and bounded: a text above vCardMaximumSize, bytes that
// are not UTF-8, a line without a name or a colon, a missing BEGIN or END,
// a second card, a VERSION other than 3.0 and 4.0, or a value that does not
// decode give an error naming the line.

#include "Platform/AddressBook/AddressBookMultiValue.h"
#include "Platform/AddressBook/AddressBookProperties.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr size_t vCardMaximumSize = 16 * 1024 * 1024;

enum class VCardVersion { V3, V4 };

struct VCardCard {
    VCardVersion version = VCardVersion::V4;
    bool isGroup = false;
    std::string uid;        // as written, "urn:uuid:" prefix included
    std::string formattedName;
    // N: family, given, additional, prefixes, suffixes (each as in the file,
    // unescaped; the last three kept for writing back).
    std::vector<std::string> nameComponents;
    std::string nickname;
    std::optional<int64_t> personFlags;
    AddressBookMultiValue emails;
    Data photo;
    std::string photoMediaType;  // "image/png" ...; "" when unknown
    std::vector<std::string> members;  // MEMBER values as written
    std::map<std::string, Value, std::less<>> customValues;
    std::vector<std::string> unknownLines;  // unfolded, as read
};

std::optional<VCardCard> parseVCard(std::string_view text, Error* error);
// The card as text with CRLF line ends, lines folded at 75 octets.
std::string writeVCard(const VCardCard& card);

} // namespace zk
