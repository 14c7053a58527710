// The XML content that every plan object shares: its identifier, note,
// attachments and user data, and for project items their own style.

#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

namespace {

// The note's text sits in one inner element, so that a richer form of the
// text can take its place later without changing the "note" element.
constexpr std::string_view kNoteTextElement = "text";

bool isFreezeDried(const VFXMLDocument& document)
{
    Value flag = document.userObjectForKey(ZKFreezeDriedComputeXMLFlag);
    return !flag.isNull() && (!flag.isNumber() || flag.boolValue());
}

} // namespace

std::string ZKObject::idPrefix()
{
    ZK_NOT_REACHED("ZKObject names no XML identifier prefix");
    return "BAD-ZKObject";
}

std::string ZKObject::idRefString() const { return idPrefix() + std::to_string(objectId()); }

bool ZKObject::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                Error* error)
{
    document.setAttribute("id", std::string_view(idRefString()));
    // A background copy computes dates only: notes and attachments would
    // just cost time and memory.
    const bool freezeDried = isFreezeDried(document);
    if (!freezeDried) {
        if (hasNote()) {
            document.pushElement("note");
            document.appendElement(kNoteTextElement, std::string_view(noteString()));
            document.popElement();
        }
        for (const Ref<ZKAttachment>& attachment : attachments_) {
            document.pushElement(attachment->xmlElementName());
            attachment->writeContentsXML(document, attachmentArchiveContext, error);
            document.popElement();
        }
    }
    writeUserDataXML(document, error);
    return true;
}

bool ZKObject::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                               Error* error)
{
    if (cursor.openNextChildElementNamed("note")) {
        if (std::optional<std::string> text = readStringStoringWithKey(nullptr, {}, cursor, kNoteTextElement)) {
            // An object read outside any scenario (a copy) keeps the text
            // until it joins one, which gives it the plan's note style.
            if (scenarioPeek())
                storeNote(makeNoteStorage(Value(*text)));
            else if (!text->empty())
                rawNotes_ = Value(*text);
        }
        cursor.closeElement();
    }
    while (cursor.openNextChildElementNamed("attachment")) {
        Ref<ZKAttachment> attachment = make<ZKAttachment>();
        bool ok = attachment->readContentsXML(cursor, attachmentArchiveContext, error);
        cursor.closeElement();
        // Loading is not an edit: the attachment joins without an undo step.
        if (ok) {
            attachment->setAttachee(this);
            attachments_.push_back(attachment);
        }
    }
    readUserDataXML(cursor, error);
    return true;
}

bool ZKObject::writeUserDataXML(VFXMLDocument& document, Error*)
{
    if (!userData_)
        return true;
    document.pushElement("user-data");
    for (const auto& [key, text] : *userData_) {
        document.appendElement("key", std::string_view(key));
        document.appendElement("string", std::string_view(text));
    }
    document.popElement();
    return true;
}

bool ZKObject::readUserDataXML(VFXMLCursor& cursor, Error*)
{
    if (!cursor.openNextChildElementNamed("user-data"))
        return true;
    if (!userData_)
        userData_.emplace();
    while (std::optional<std::string> key = readStringStoringWithKey(nullptr, {}, cursor, "key")) {
        // A key without its value is dropped rather than stored empty, so
        // that no entry exists that the editors could never have made.
        std::optional<std::string> text = readStringStoringWithKey(nullptr, {}, cursor, "string");
        if (text && !text->empty() && !key->empty())
            (*userData_)[*key] = *text;
    }
    cursor.closeElement();
    return true;
}

std::string ZKProjectItem::idPrefix()
{
    ZK_NOT_REACHED("ZKProjectItem names no XML identifier prefix");
    return "BAD-ZKProjectItem";
}

bool ZKProjectItem::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                     Error* error)
{
    ZKObject::writeContentsXML(document, attachmentArchiveContext, error);
    Value dict = styleDict();
    if (dict.isDictionary()) {
        document.pushElement("style");
        zk::writeContentsXML(dict.dictionaryValue(), document);
        document.popElement();
    }
    return true;
}

bool ZKProjectItem::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                    Error* error)
{
    if (!ZKObject::readContentsXML(cursor, attachmentArchiveContext, error))
        return false;
    if (cursor.openNextChildElementNamed("style")) {
        // Baselines show no styles of their own: their items pass it over.
        Ref<ZKScenario> owner = scenario();
        ZKProject* owningProject = owner ? owner->project() : nullptr;
        bool applies = owner && (owner->isActualScenario() || !owningProject ||
                                 !owningProject->actualScenarioPlaceholder());
        if (applies) {
            ValueDictionary dict;
            zk::readContentsXML(dict, cursor);
            if (!dict.empty())
                setStyleDict(Value(std::move(dict)));
        }
        cursor.closeElement();
    }
    return true;
}

} // namespace zk
