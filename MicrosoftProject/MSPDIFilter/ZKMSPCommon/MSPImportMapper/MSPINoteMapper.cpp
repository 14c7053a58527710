#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPINoteMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"

namespace zk {

void mspSetUserDataValue(MSPIUserDataDictionary& dictionary, const std::string& key, std::optional<std::string> value)
{
    for (auto& entry : dictionary)
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    dictionary.emplace_back(key, std::move(value));
}

namespace {

// Length of the line break at `i`: LF, CR, CR LF, U+2028, U+2029; 0 for none.
size_t lineBreakLength(std::string_view text, size_t i)
{
    if (text[i] == '\n')
        return 1;
    if (text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (static_cast<unsigned char>(text[i]) == 0xE2 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
        return 3;
    return 0;
}

} // namespace

Ref<HNMSPCXMLElement> MSPINoteMapper::newNoteFromMSPNotes(std::string_view notes)
{
    // The plan keeps a note as the plain text of its "text" child, one line
    // per paragraph, lines ended by LF.
    std::string clean = filterInvalidXmlCharacters(notes);
    std::string text;
    for (size_t i = 0; i < clean.size();) {
        if (size_t length = lineBreakLength(clean, i)) {
            text += '\n';
            i += length;
        } else {
            text += clean[i++];
        }
    }
    Ref<HNMSPCXMLElement> note = HNMSPCXMLNode::elementWithName("note");
    note->addChildElementWithName("text", text);
    return note;
}

Ref<HNMSPCXMLElement> MSPIUserDataMapper::newUserDataFromDictionary(const MSPIUserDataDictionary& dictionary) const
{
    if (dictionary.empty())
        return nullptr;
    Ref<HNMSPCXMLElement> userData = HNMSPCXMLNode::elementWithName("user-data");
    for (const auto& [key, value] : dictionary) {
        if (!value)
            continue;
        userData->addChildElementWithName("key", key);
        userData->addChildElementWithName("string", *value);
    }
    return userData->childCount() > 0 ? userData : nullptr;
}

bool MSPIUserDataMapper::setUserDataTOCElementsForTag(const std::string& tag, const MSPIUserDataDictionary& fromDictionary)
{
    if (fromDictionary.empty())
        return false;
    Ref<HNMSPCXMLElement> keys = HNMSPCXMLNode::elementWithName("user-data");
    for (const auto& [key, value] : fromDictionary) {
        keys->addChildElementWithName("key", key);
        if (!tag.empty() || !value)
            keys->addChildElementWithName("null");
        else
            keys->addChildElementWithName("string", *value);
    }
    userDataTOCElements_[tag] = keys;
    return true;
}

} // namespace zk
