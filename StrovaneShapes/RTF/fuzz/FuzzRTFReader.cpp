// Reads arbitrary bytes as RTF: as text, as a font table and as rich text;
// nothing may crash, the font table stays within its bounds, and rich text
// survives being written and read again.

#include "StrovaneShapes/RTF/RTFAttributedText.h"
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
    // The rich-text reader: what it reads, written as RTF, reads back to the
    // same characters.
    if (auto rich = attributedStringFromRTF(rtf)) {
        auto again = attributedStringFromRTF(rtfFromAttributedString(*rich));
        if (!again || again->string() != rich->string())
            std::abort();
    }
    return 0;
}

// Leak reports that are not ours: fontconfig, which the font lookups start,
// keeps its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
