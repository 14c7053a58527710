// Reads arbitrary bytes as a property list and loads it into each style
// element (and the text area), as a document's "Style" entries are read.
// Whatever loads must write a form that, read into a fresh element, writes
// the same bytes again.

#include "Platform/Foundation/PropertyList.h"
#include "StrovaneShapes/Styles/FillStyleElement.h"
#include "StrovaneShapes/Styles/ShadowStyleElement.h"
#include "StrovaneShapes/Styles/LineStyleElement.h"
#include "StrovaneShapes/Styles/StrokeStyleElement.h"
#include "StrovaneShapes/Text/TextArea.h"

#include <cstdlib>
#include <functional>
#include <vector>

using namespace zk;

namespace {

void checkElement(const std::function<Ref<StyleElement>()>& makeElement, const ValueDictionary& plist)
{
    PropertyListImportContext context(5);
    Ref<StyleElement> element = makeElement();
    element->loadPropertyListRepresentation(plist, &context);
    ValueDictionary first = element->propertyListRepresentation(nullptr, nullptr);
    Ref<StyleElement> again = makeElement();
    again->loadPropertyListRepresentation(first, nullptr);
    ValueDictionary second = again->propertyListRepresentation(nullptr, nullptr);
    Ref<StyleElement> third = makeElement();
    third->loadPropertyListRepresentation(second, nullptr);
    Data a = propertyListData(Value(second), PropertyListFormat::Binary);
    Data b = propertyListData(Value(third->propertyListRepresentation(nullptr, nullptr)), PropertyListFormat::Binary);
    if (a != b)
        std::abort();
    ValueDictionary style;
    element->addStyle(StyleTypeAll, style);
    (void)element->shortHumanReadableDescription(StyleTypeAll);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    Data data(bytes, bytes + size);
    std::optional<Value> value = propertyListFromData(data, nullptr);
    if (!value || !value->isDictionary())
        return 0;
    const ValueDictionary& plist = value->dictionaryValue();
    checkElement([] { return make<FillStyleElement>(); }, plist);
    checkElement([] { return make<ShadowStyleElement>(); }, plist);
    checkElement([] { return make<StrokeStyleElement>(); }, plist);
    checkElement([] { return make<LineStyleElement>(); }, plist);
    PropertyListImportContext context(5);
    auto area = make<TextArea>();
    area->loadPropertyListRepresentation(plist, &context, nullptr);
    ValueDictionary written = area->propertyListRepresentation();
    auto again = make<TextArea>();
    again->loadPropertyListRepresentation(written, nullptr, nullptr);
    if (again->string() != area->string())
        std::abort();
    // Per-paragraph font attributes copied from a style dictionary.
    if (auto it = plist.find("FontStyle"); it != plist.end() && it->second.isArray()) {
        area->applyParagraphFontAttributes(it->second.arrayValue(), nullptr);
        (void)area->paragraphFontAttributes();
    }
    return 0;
}

// Leak reports that are not ours: fontconfig, which the font lookups start,
// keeps its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
