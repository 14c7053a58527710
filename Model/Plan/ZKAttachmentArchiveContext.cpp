#include "Model/Plan/ZKAttachmentArchiveContext.h"

#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

void ZKAttachmentArchiveContext::appendXML(VFXMLDocument& document, const std::vector<std::string>& fileNames)
{
    document.pushElement(xmlElementName);
    for (const std::string& name : fileNames) {
        document.pushElement(fileXMLElementName);
        document.setAttribute("name", name);
        document.popElement();
    }
    document.popElement();
}

bool ZKAttachmentArchiveContext::readXML(VFXMLCursor& cursor, const ZKFolderContents& folder)
{
    if (!cursor.openNextChildElementNamed(xmlElementName))
        return false;
    while (Ref<VFXMLElement> element = SkipToNextChildElement(cursor)) {
        cursor.openNextChildElement();
        const std::optional<std::string> name = element->name() == fileXMLElementName
                                                    ? cursor.attributeNamed("name")
                                                    : std::nullopt;
        if (name && ZKIsSinglePathComponent(*name)) {
            auto file = folder.find(*name);
            if (file != folder.end())
                pageAttachments_[file->first] = file->second;
        }
        cursor.closeElement();
    }
    cursor.closeElement();
    return true;
}

} // namespace zk
