#include "Model/ViewState/ZKPersistentViewState.h"

#include "Model/Plan/ZKProjectItem.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zk {

void ZKWriteAttributesXMLFromRect(VFXMLDocument& document, const ZKRect& rect)
{
    document.setAttributeDouble("x", rect.x);
    document.setAttributeDouble("y", rect.y);
    document.setAttributeDouble("w", rect.width);
    document.setAttributeDouble("h", rect.height);
}

ZKRect ZKReadRectFromCursor(const VFXMLCursor& cursor)
{
    std::optional<std::string> x = cursor.attributeNamed("x");
    std::optional<std::string> y = cursor.attributeNamed("y");
    std::optional<std::string> w = cursor.attributeNamed("w");
    std::optional<std::string> h = cursor.attributeNamed("h");
    if (!x || !y || !w || !h)
        return {};
    return {VFXMLDoubleValue(*x), VFXMLDoubleValue(*y), VFXMLDoubleValue(*w), VFXMLDoubleValue(*h)};
}

ZKRect ZKRectFromString(std::string_view text)
{
    double numbers[4] = {0, 0, 0, 0};
    size_t found = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end && found < 4) {
        const char* start = p;
        if (*start == '+')
            ++start;
        const char* digits = start < end && *start == '-' ? start + 1 : start;
        bool startsNumber = digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.');
        if (!startsNumber) {
            ++p;
            continue;
        }
        double value = 0;
        auto [next, ec] = std::from_chars(start, end, value);
        if (ec != std::errc() || next == start) {
            // A lone "." or "-": not a number, and out-of-range texts are
            // refused rather than turned into infinities.
            p = next == start ? p + 1 : next;
            continue;
        }
        if (std::isfinite(value))
            numbers[found++] = value;
        p = next;
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

namespace {

const char* const outlineElementName = "outline";
const char* const columnElementName = "column";
const char* const hiddenElementName = "hidden";

std::string joinedIDRefs(const ZKPersistentViewState::IDRefSet& set)
{
    std::string joined;
    for (const std::string& idRef : set) {
        if (&idRef != &*set.begin())
            joined += ' ';
        joined += idRef;
    }
    return joined;
}

// Splits at every single blank, so two blanks in a row give an empty member.
ZKPersistentViewState::IDRefSet idRefsSplitAtBlanks(std::string_view text)
{
    ZKPersistentViewState::IDRefSet set;
    size_t start = 0;
    while (true) {
        size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) {
            set.emplace(text.substr(start));
            return set;
        }
        set.emplace(text.substr(start, blank - start));
        start = blank + 1;
    }
}

void writeIDRefs(const std::optional<ZKPersistentViewState::IDRefSet>& set, VFXMLDocument& document,
                 std::string_view elementName)
{
    if (!set || set->empty())
        return;
    document.appendElement(elementName)->setAttribute("idrefs", joinedIDRefs(*set));
}

void readIDRefs(std::optional<ZKPersistentViewState::IDRefSet>& set, VFXMLCursor& cursor,
                std::string_view elementName)
{
    if (!cursor.openNextChildElementNamed(elementName))
        return;
    set = idRefsSplitAtBlanks(cursor.attributeNamed("idrefs").value_or(std::string()));
    cursor.closeElement();
}

bool setContains(const std::optional<ZKPersistentViewState::IDRefSet>& set, const ZKProjectItem& item)
{
    return set && set->contains(item.idRefString());
}

void setMember(std::optional<ZKPersistentViewState::IDRefSet>& set, const ZKProjectItem& item, bool isMember)
{
    if (isMember) {
        if (!set)
            set.emplace();
        set->insert(item.idRefString());
        return;
    }
    if (set)
        set->erase(item.idRefString());
}

} // namespace

ZKPersistentViewState::ZKPersistentViewState() = default;
ZKPersistentViewState::~ZKPersistentViewState() = default;

std::string ZKPersistentViewState::xmlElementName() const
{
    ZK_NOT_REACHED("the outline view state names no element of its own");
    return {};
}

bool ZKPersistentViewState::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext*, Error* error)
{
    document.appendElement("split-view-divider-position", splitViewDividerPosition_.value_or(0.0f));

    document.pushElement(outlineElementName);
    ZKWriteAttributesXMLFromRect(document, outlineViewVisibleRect_);
    if (activeColumnIdentifiers_) {
        for (const std::string& identifier : *activeColumnIdentifiers_) {
            document.pushElement(columnElementName);
            document.setAttribute("name", identifier);
            if (columnWidthsByIdentifier_) {
                auto width = columnWidthsByIdentifier_->find(identifier);
                if (width != columnWidthsByIdentifier_->end())
                    document.setAttribute("width", width->second);
            }
            document.popElement();
        }
    }
    // Hidden columns keep their width for when they are shown again.
    if (columnWidthsByIdentifier_) {
        for (const auto& [identifier, width] : *columnWidthsByIdentifier_) {
            if (activeColumnIdentifiers_ &&
                std::find(activeColumnIdentifiers_->begin(), activeColumnIdentifiers_->end(), identifier) !=
                    activeColumnIdentifiers_->end())
                continue;
            document.pushElement(columnElementName);
            document.setAttribute("name", identifier);
            document.setAttribute("width", width);
            document.appendElement(hiddenElementName);
            document.popElement();
        }
    }
    writeIDRefs(expandedItemsIDRefsSet_, document, "expanded-items");
    writeIDRefs(expandedItemNoteIDRefsSet_, document, "expanded-item-notes");
    writeIDRefs(selectedItemsAtFilterTimeIDRefsSet_, document, "selected-items-at-filter-time");
    document.popElement();

    writeViewSettingsXML(document, error);
    return true;
}

bool ZKPersistentViewState::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext*, Error* error)
{
    if (std::optional<float> position = readFloatNumber(nullptr, {}, cursor, "split-view-divider-position"))
        splitViewDividerPosition_ = *position;

    if (cursor.openNextChildElementNamed(outlineElementName)) {
        outlineViewVisibleRect_ = ZKReadRectFromCursor(cursor);
        columnWidthsByIdentifier_.emplace();
        activeColumnIdentifiers_.emplace();
        while (cursor.openNextChildElementNamed(columnElementName)) {
            std::optional<std::string> name = cursor.attributeNamed("name");
            if (name) {
                std::optional<std::string> width = cursor.attributeNamed("width");
                if (width && !width->empty())
                    (*columnWidthsByIdentifier_)[*name] = float(VFXMLDoubleValue(*width));
                Ref<VFXMLElement> first = SkipToNextChildElement(cursor);
                if (!first || first->name() != hiddenElementName)
                    activeColumnIdentifiers_->push_back(*name);
            }
            cursor.closeElement();
        }
        readIDRefs(expandedItemsIDRefsSet_, cursor, "expanded-items");
        readIDRefs(expandedItemNoteIDRefsSet_, cursor, "expanded-item-notes");
        readIDRefs(selectedItemsAtFilterTimeIDRefsSet_, cursor, "selected-items-at-filter-time");
        cursor.closeElement();
    }

    // Documents without a divider position put the divider at the outline's
    // right edge.
    if (!splitViewDividerPosition_)
        splitViewDividerPosition_ = float(outlineViewVisibleRect_.width);

    return readViewSettingsXML(cursor, error);
}

bool ZKPersistentViewState::writeViewSettingsXML(VFXMLDocument&, Error*) { return true; }

bool ZKPersistentViewState::readViewSettingsXML(VFXMLCursor&, Error*) { return true; }

bool ZKPersistentViewState::itemIsExpanded(const ZKProjectItem& item) const
{
    return setContains(expandedItemsIDRefsSet_, item);
}

void ZKPersistentViewState::setItem(ZKProjectItem& item, bool isExpanded)
{
    setMember(expandedItemsIDRefsSet_, item, isExpanded);
}

bool ZKPersistentViewState::itemNoteIsExpanded(const ZKProjectItem& item) const
{
    return setContains(expandedItemNoteIDRefsSet_, item);
}

void ZKPersistentViewState::setItemNoteIsExpanded(ZKProjectItem& item, bool noteIsExpanded)
{
    setMember(expandedItemNoteIDRefsSet_, item, noteIsExpanded);
}

bool ZKPersistentViewState::itemIsSelectedAtTimeOfFiltering(const ZKProjectItem& item) const
{
    return setContains(selectedItemsAtFilterTimeIDRefsSet_, item);
}

void ZKPersistentViewState::setItemIsSelectedAtTimeOfFiltering(ZKProjectItem& item, bool isSelected)
{
    setMember(selectedItemsAtFilterTimeIDRefsSet_, item, isSelected);
}

void ZKPersistentViewState::setDisplayProperties(const ValueDictionary& displayProperties)
{
    // Entries of the wrong kind count as missing; a column list keeps its
    // texts and a width table its numbers.
    activeColumnIdentifiers_.reset();
    auto columns = displayProperties.find("activeColumnIdentifiers");
    if (columns != displayProperties.end() && columns->second.isArray()) {
        activeColumnIdentifiers_.emplace();
        for (const Value& identifier : columns->second.arrayValue()) {
            if (identifier.isString())
                activeColumnIdentifiers_->push_back(identifier.stringValue());
        }
    }
    columnWidthsByIdentifier_.reset();
    auto widths = displayProperties.find("columnWidths");
    if (widths != displayProperties.end() && widths->second.isDictionary()) {
        columnWidthsByIdentifier_.emplace();
        for (const auto& [identifier, width] : widths->second.dictionaryValue()) {
            if (width.isNumber())
                (*columnWidthsByIdentifier_)[identifier] = width.floatValue();
        }
    }
    auto outlineRect = displayProperties.find("OutlineVisibleRect");
    if (outlineRect != displayProperties.end() && outlineRect->second.isString()) {
        outlineViewVisibleRect_ = ZKRectFromString(outlineRect->second.stringValue());
        splitViewDividerPosition_ = float(outlineViewVisibleRect_.width);
    }
}

} // namespace zk
