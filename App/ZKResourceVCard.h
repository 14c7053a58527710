#pragma once
// Resources as contact cards on the pasteboard, and contact cards from
// other programs as address-book records a resource can link to. The text
// is vCard (3.0 or 4.0), one card per resource; the card reader is the
// address book's strict, bounded one.

#include "Platform/AddressBook/AddressBookRecord.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKResource;

// Most cards one pasteboard text may hold; each card is bounded by the
// card reader, the whole text by vCardMaximumSize.
inline constexpr size_t ZKMaximumPastedVCards = 1000;

// The cards of the resources, in order: a person card for each resource
// (from its linked person card when it has one, else from its name and
// e-mail address), a group card for a group.
std::string vCardTextForResources(const std::vector<Ref<ZKResource>>& resources);

// The records the text's cards describe, in order. A card whose UID names a
// card of the shared address book gives that card, so that a person already
// linked to a resource is found again; any other card gives a new record in
// no address book. None, with the reason, when the text is not a list of
// cards that can be read.
std::optional<std::vector<Ref<AddressBookRecord>>> addressBookRecordsFromVCardText(std::string_view text,
                                                                                   Error* error);

} // namespace zk
