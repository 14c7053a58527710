// Reads arbitrary bytes as an XML document, walks it with a cursor, writes
// it again and checks that the written document reads back.

#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <cstdlib>

using namespace zk;

namespace {
size_t walk(VFXMLCursor& cursor)
{
    size_t count = 0;
    for (;;) {
        Ref<VFXMLElement> next = cursor.peekNextChildElement();
        if (!next)
            break;
        (void)cursor.attributeNamed("name");
        if (!cursor.openNextChildElementNamed(next->name()))
            std::abort();
        count += 1 + walk(cursor);
        (void)VFCharacterDataFromElement(cursor.currentElement());
        cursor.closeElement();
    }
    while (cursor.nextChild())
        ;
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    Data data(bytes, bytes + size);
    Ref<VFXMLDocument> document = VFXMLDocument::withData(data, nullptr);
    if (!document)
        return 0;
    VFXMLCursor cursor = document->cursor();
    walk(cursor);
    Error error;
    Ref<VFXMLDocument> again = VFXMLDocument::withData(document->xmlData(), &error);
    if (!again)
        std::abort();
    return 0;
}
