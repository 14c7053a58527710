#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPINoteMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MSPExtendedAttributes.h"

namespace zk {
namespace {

// Length of the line break at `at` (LF, CR, CR LF, U+2028, U+2029, U+0085),
// 0 when none starts there.
size_t lineBreakLength(std::string_view text, size_t at)
{
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\n')
        return 1;
    if (c == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (text.substr(at, 3) == "\u2028" || text.substr(at, 3) == "\u2029")
        return 3;
    if (text.substr(at, 2) == "\u0085")
        return 2;
    return 0;
}

} // namespace

Ref<HNMSPCXMLElement> HNMSPINoteMapper::newNoteFromMSPNotes(std::string_view notes) const
{
    Ref<HNMSPCXMLElement> note = HNMSPCXMLNode::elementWithName("note");
    Ref<HNMSPCXMLElement> text = note->addChildElementWithName("text");
    std::string clean = filterInvalidXmlCharacters(notes);
    size_t lineStart = 0;
    size_t at = 0;
    auto addLine = [&](size_t end) {
        Ref<HNMSPCXMLElement> run = text->addChildElementWithName("p")->addChildElementWithName("run");
        run->addChildElementWithName("lit", std::string_view(clean).substr(lineStart, end - lineStart));
    };
    while (at < clean.size()) {
        if (size_t length = lineBreakLength(clean, at)) {
            addLine(at);
            at += length;
            lineStart = at;
        } else {
            ++at;
        }
    }
    if (lineStart < clean.size())
        addLine(clean.size());
    return note;
}

MSPICustomFieldValues mspiCustomFieldValues(HNMSPIXQuery& object)
{
    Error error;
    std::vector<Ref<HNMSPISingleExtendedAttribute>> attributes;
    for (const Value& value : object.objectsForXQuery("ExtendedAttribute", &error))
        if (Ref<HNMSPISingleExtendedAttribute> attribute = xqObjectAs<HNMSPISingleExtendedAttribute>(value))
            attributes.push_back(attribute);
    MSPICustomFieldValues values;
    if (attributes.empty())
        return values;
    for (const auto& [name, text] : newDictionaryWithMSPExtendedAttributes(attributes))
        values.emplace_back(name, text);
    return values;
}

Ref<HNMSPCXMLElement> HNMSPIUserDataMapper::newUserDataFromDictionary(const MSPICustomFieldValues& values) const
{
    if (values.empty())
        return nullptr;
    Ref<HNMSPCXMLElement> userData = HNMSPCXMLNode::elementWithName("user-data");
    for (const auto& [key, value] : values) {
        if (!value)
            continue;
        userData->addChildElementWithName("key", key);
        userData->addChildElementWithName("string", *value);
    }
    return userData->childCount() ? userData : nullptr;
}

bool HNMSPIUserDataMapper::setUserDataTOCElementsForTag(const std::optional<std::string>& tag,
                                                        const MSPICustomFieldValues& values)
{
    if (values.empty())
        return false;
    Ref<HNMSPCXMLElement> userData = HNMSPCXMLNode::elementWithName("user-data");
    for (const auto& [key, value] : values) {
        userData->addChildElementWithName("key", key);
        if (tag || !value)
            userData->addChildElementWithName("null");
        else
            userData->addChildElementWithName("string", *value);
    }
    userDataTOCElements_[tag] = userData;
    return true;
}

} // namespace zk
