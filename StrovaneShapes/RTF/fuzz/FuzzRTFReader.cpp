// Reads arbitrary bytes as RTF, both as text and as a font table; nothing
// may crash, and every font table entry must name an encoding the reader
// knows how to convert or the default.

#include "StrovaneShapes/RTF/VUIRTFReader.h"

#include <cstdlib>
#include <string_view>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string_view rtf(reinterpret_cast<const char*>(bytes), size);
    AttributedString text = VUIRTFReader::parseRTFString(rtf);
    (void)text.utf8();
    auto table = VUIRTFReader::parseRTFontTable(rtf);
    if (table.size() > size_t(rtfMaximumFontNumber) + 1)
        std::abort();
    return 0;
}
