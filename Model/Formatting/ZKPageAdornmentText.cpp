#include "Model/Formatting/ZKPageAdornmentText.h"

#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

namespace {

// A run of plain text is its own element, so that a run of blanks between
// two attachments is not taken for indentation.
constexpr const char* RunElementName = "run";

std::string uniqueName(const std::string& name, const std::set<std::string>& taken)
{
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n) + extension;
        if (!taken.count(candidate))
            return candidate;
    }
}

} // namespace

bool ZKIsSinglePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

ZKPageAdornmentText::ZKPageAdornmentText(std::string string, Ref<VSStyle> baseStyle)
    : string_(std::move(string)), baseStyle_(std::move(baseStyle))
{
}

Ref<ZKPageAdornmentText> ZKPageAdornmentText::withVariable(const std::string& variableIdentifier,
                                                           Ref<VSStyle> baseStyle)
{
    Ref<ZKPageAdornmentText> text = make<ZKPageAdornmentText>(std::string(), std::move(baseStyle));
    ZKPageAdornmentAttachment attachment;
    attachment.variableIdentifier = variableIdentifier;
    text->appendAttachment(std::move(attachment));
    return text;
}

void ZKPageAdornmentText::appendAttachment(ZKPageAdornmentAttachment attachment)
{
    string_ += ZKAttachmentCharacter;
    attachments_.push_back(std::move(attachment));
}

void ZKPageAdornmentText::eachAttachment(const std::function<void(ZKPageAdornmentAttachment&)>& visitor)
{
    for (ZKPageAdornmentAttachment& attachment : attachments_)
        visitor(attachment);
}

void ZKPageAdornmentText::gatherAttachments(std::set<std::string>& gathered, ZKFolderContents& intoFolder)
{
    for (ZKPageAdornmentAttachment& attachment : attachments_) {
        if (attachment.isVariable() || !attachment.fileContents)
            continue;
        if (!ZKIsSinglePathComponent(attachment.fileName))
            attachment.fileName = "attachment";
        auto existing = intoFolder.find(attachment.fileName);
        if (existing != intoFolder.end() && existing->second == *attachment.fileContents)
            continue;
        if (existing != intoFolder.end() || gathered.count(attachment.fileName))
            attachment.fileName = uniqueName(attachment.fileName, gathered);
        gathered.insert(attachment.fileName);
        intoFolder[attachment.fileName] = *attachment.fileContents;
    }
}

void ZKPageAdornmentText::appendXML(VFXMLDocument& document) const
{
    document.pushElement(ZKPageAdornmentTextXMLElementName);
    size_t start = 0;
    size_t next = 0;
    auto appendRun = [&](size_t end) {
        if (end > start)
            document.appendElement(RunElementName, std::string_view(string_).substr(start, end - start));
    };
    for (;;) {
        const size_t marker = string_.find(ZKAttachmentCharacter, start);
        if (marker == std::string::npos || next >= attachments_.size()) {
            appendRun(string_.size());
            break;
        }
        appendRun(marker);
        const ZKPageAdornmentAttachment& attachment = attachments_[next++];
        document.pushElement(ZKPageAdornmentAttachmentXMLElementName);
        if (attachment.isVariable())
            document.setAttribute("variable", attachment.variableIdentifier);
        else if (ZKIsSinglePathComponent(attachment.fileName))
            document.setAttribute("name", attachment.fileName);
        document.popElement();
        start = marker + ZKAttachmentCharacter.size();
    }
    document.popElement();
}

bool ZKPageAdornmentText::canCreateFromNextChildXML(VFXMLCursor& cursor)
{
    Ref<VFXMLElement> next = SkipToNextChildElement(cursor);
    return next && next->name() == ZKPageAdornmentTextXMLElementName;
}

Ref<ZKPageAdornmentText> ZKPageAdornmentText::fromXML(VFXMLCursor& cursor, Ref<VSStyle> baseStyle,
                                                      const ZKFolderContents* folder, Error* error)
{
    Ref<ZKPageAdornmentText> text = make<ZKPageAdornmentText>(std::string(), std::move(baseStyle));
    while (Ref<VFXMLElement> element = SkipToNextChildElement(cursor)) {
        cursor.openNextChildElement();
        if (element->name() == RunElementName) {
            // A marker character typed into a run would pair with no
            // attachment; it is dropped.
            std::string run = element->characterData();
            for (size_t at; (at = run.find(ZKAttachmentCharacter)) != std::string::npos;)
                run.erase(at, ZKAttachmentCharacter.size());
            text->appendString(run);
        } else if (element->name() == ZKPageAdornmentAttachmentXMLElementName) {
            ZKPageAdornmentAttachment attachment;
            if (std::optional<std::string> variable = element->attributeNamed("variable")) {
                attachment.variableIdentifier = *variable;
            } else if (std::optional<std::string> name = element->attributeNamed("name")) {
                if (!ZKIsSinglePathComponent(*name)) {
                    cursor.closeElement();
                    fail(error, "ZKPageAdornmentErrorDomain", 1,
                         "Attachment name \"" + *name + "\" is not a single file name");
                    return nullptr;
                }
                attachment.fileName = *name;
                if (folder) {
                    auto file = folder->find(*name);
                    if (file != folder->end())
                        attachment.fileContents = file->second;
                }
            }
            if (attachment.isVariable() || !attachment.fileName.empty())
                text->appendAttachment(std::move(attachment));
        }
        cursor.closeElement();
    }
    return text;
}

} // namespace zk
