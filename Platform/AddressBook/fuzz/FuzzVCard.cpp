// Reads arbitrary bytes as a vCard; whatever reads must write a card that
// reads again and then writes the same text.

#include "Platform/AddressBook/VCard.h"

#include <cstdlib>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    Error error;
    std::optional<VCardCard> card = parseVCard(std::string_view(reinterpret_cast<const char*>(bytes), size), &error);
    if (!card)
        return 0;
    std::string once = writeVCard(*card);
    std::optional<VCardCard> again = parseVCard(once, &error);
    if (!again)
        std::abort();
    if (writeVCard(*again) != once)
        std::abort();
    return 0;
}
