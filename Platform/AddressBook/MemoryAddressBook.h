#pragma once
// An address book held in memory only (tests, a build without a store).

#include "Platform/AddressBook/AddressBook.h"

namespace zk {

class MemoryAddressBook final : public AddressBook {
public:
    MemoryAddressBook() = default;
    // Nothing to write; forgets what changed.
    bool save(Error* error) override;
};

} // namespace zk
