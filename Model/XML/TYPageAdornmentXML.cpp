// The "page-adornment" element of the project. An adornment, or one of its
// page groups, that has nothing to say is left out; the reader finds groups
// and fields by name, in any order.

#include "Model/ViewState/TYPageAdornment.h"

#include "Model/Plan/ZKAttachmentArchiveContext.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <cmath>

namespace zk {

namespace {

constexpr double DefaultMargin = 18;

struct PageGroup {
    const char* page;
    const char* element;
};

// The order in which groups are written.
constexpr PageGroup pageGroups[] = {
    {TYPAMasterPagePageIdentifier, "master-page-headers"},
    {TYPAOddPagesPageIdentifier, "odd-page-headers"},
    {TYPAEvenPagesPageIdentifier, "even-page-headers"},
    {TYPAFirstPagePageIdentifier, "first-page-headers"},
};

constexpr const char* locations[] = {TYPALeftHeaderFooterName, TYPACenterHeaderFooterName,
                                     TYPARightHeaderFooterName};

bool hasWritableField(const TYPageAdornment::Fields& fields)
{
    for (const char* location : locations) {
        auto text = fields.find(location);
        if (text != fields.end() && text->second && !text->second->isEmpty())
            return true;
    }
    return false;
}

bool pageHasWritableField(const TYPageAdornment::PageFields& page)
{
    for (const auto& [type, fields] : page)
        if ((type == TYPAHeadersIdentifier || type == TYPAFootersIdentifier) && hasWritableField(fields))
            return true;
    return false;
}

// The leading boolean of a text: "t", "T", "y", "Y" or a non-zero digit.
bool boolValueOfText(const std::string& text)
{
    if (text.empty())
        return false;
    const char c = text[0];
    return c == 't' || c == 'T' || c == 'y' || c == 'Y' || (c >= '1' && c <= '9');
}

// A margin from a file: a finite number, else the current value stays.
void readMargin(const VFXMLCursor& cursor, const char* attribute, double& margin)
{
    if (std::optional<std::string> text = cursor.attributeNamed(attribute)) {
        const double value = VFXMLDoubleValue(*text);
        if (std::isfinite(value))
            margin = value;
    }
}

} // namespace

bool TYPageAdornment::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext*, Error*)
{
    // Decided before anything is pushed, so that an adornment with nothing
    // to say leaves no element behind.
    const bool headerMargin = headerTopMargin_ != DefaultMargin;
    const bool footerMargin = footerBottomMargin_ != DefaultMargin;
    bool groupsStay = false;
    for (const PageGroup& group : pageGroups) {
        auto page = pages_.find(group.page);
        if (page == pages_.end() || page->second.empty())
            continue;
        const bool activeMark = group.page != std::string_view(TYPAMasterPagePageIdentifier) &&
                                customHeadersAndFootersAreActiveForPage(group.page);
        groupsStay = groupsStay || activeMark || pageHasWritableField(page->second);
    }
    if (!headerMargin && !footerMargin && !shouldMirrorMargins_ && !groupsStay)
        return true;

    document.pushElement(xmlElementNameString);
    if (headerMargin)
        document.setAttributeDouble("header-top-margin", headerTopMargin_);
    if (footerMargin)
        document.setAttributeDouble("footer-bottom-margin", footerBottomMargin_);
    if (shouldMirrorMargins_)
        document.setAttribute("mirror-margins", "true");
    for (const PageGroup& group : pageGroups) {
        auto page = pages_.find(group.page);
        appendHeadersAndFooters(page == pages_.end() ? nullptr : &page->second,
                                customHeadersAndFootersAreActiveForPage(group.page), group.element, document);
    }
    document.popElement();
    return true;
}

bool TYPageAdornment::appendHeadersAndFooters(const PageFields* page, bool isActive, const char* withName,
                                              VFXMLDocument& document) const
{
    if (!page || page->empty())
        return false;
    const bool activeMark = isActive && std::string_view(withName) != "master-page-headers";
    if (!activeMark && !pageHasWritableField(*page))
        return false;
    document.pushElement(withName);
    if (activeMark)
        document.setAttribute("is-active", "true");
    for (const char* type : {TYPAHeadersIdentifier, TYPAFootersIdentifier}) {
        auto fields = page->find(type);
        if (fields != page->end())
            appendHeadersOrFooters(fields->second, type == std::string_view(TYPAHeadersIdentifier) ? "header" : "footer",
                                   document);
    }
    document.popElement();
    return true;
}

bool TYPageAdornment::appendHeadersOrFooters(const Fields& fields, const char* name, VFXMLDocument& document) const
{
    bool wrote = false;
    for (const char* location : locations) {
        auto text = fields.find(location);
        if (text == fields.end() || !text->second || text->second->isEmpty())
            continue;
        document.pushElement(name);
        document.setAttribute("location", location);
        text->second->appendXML(document);
        document.popElement();
        wrote = true;
    }
    return wrote;
}

bool TYPageAdornment::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                      Error* error)
{
    // Embedded files take their bytes from the folder given for this read,
    // else from the archive's page attachments.
    const ZKFolderContents* folder = readingFolder_;
    if (!folder && attachmentArchiveContext)
        folder = &attachmentArchiveContext->pageAttachments();

    readMargin(cursor, "header-top-margin", headerTopMargin_);
    readMargin(cursor, "footer-bottom-margin", footerBottomMargin_);
    if (std::optional<std::string> mirror = cursor.attributeNamed("mirror-margins"))
        shouldMirrorMargins_ = boolValueOfText(*mirror);

    while (Ref<VFXMLElement> element = SkipToNextChildElement(cursor)) {
        cursor.openNextChildElement();
        for (const PageGroup& group : pageGroups) {
            if (element->name() == group.element) {
                loadXML(cursor, group.page, folder, error);
                break;
            }
        }
        cursor.closeElement();
    }
    return true;
}

void TYPageAdornment::loadXML(VFXMLCursor& cursor, const std::string& forPage, const ZKFolderContents* folder,
                              Error* error)
{
    if (forPage == TYPAMasterPagePageIdentifier) {
        setCustomHeadersAndFootersAreActive(true, forPage);
    } else {
        const std::optional<std::string> active = cursor.attributeNamed("is-active");
        setCustomHeadersAndFootersAreActive(active && boolValueOfText(*active), forPage);
    }
    while (Ref<VFXMLElement> element = SkipToNextChildElement(cursor)) {
        cursor.openNextChildElement();
        if (element->name() == "header")
            loadHeaderFooterXML(cursor, TYPAHeadersIdentifier, forPage, folder, error);
        else if (element->name() == "footer")
            loadHeaderFooterXML(cursor, TYPAFootersIdentifier, forPage, folder, error);
        cursor.closeElement();
    }
}

void TYPageAdornment::loadHeaderFooterXML(VFXMLCursor& cursor, const std::string& ofType, const std::string& forPage,
                                          const ZKFolderContents* folder, Error* error)
{
    const std::string word = cursor.attributeNamed("location").value_or("");
    const std::string location = word == TYPALeftHeaderFooterName    ? TYPALeftHeaderFooterName
                                 : word == TYPARightHeaderFooterName ? TYPARightHeaderFooterName
                                                                     : TYPACenterHeaderFooterName;
    if (!ZKPageAdornmentText::canCreateFromNextChildXML(cursor))
        return;
    cursor.openNextChildElement();
    Ref<ZKPageAdornmentText> text =
        ZKPageAdornmentText::fromXML(cursor, newBaseStyleForLocation(location), folder, error);
    cursor.closeElement();
    if (text)
        setValue(text, ofType, location, forPage);
}

} // namespace zk
