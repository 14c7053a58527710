#include "Platform/AddressBook/MemoryAddressBook.h"

namespace zk {

bool MemoryAddressBook::save(Error*)
{
    markSaved();
    return true;
}

} // namespace zk
