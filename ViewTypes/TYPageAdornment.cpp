#include "ViewTypes/TYPageAdornment.h"

#include "Platform/Style/VSStyle.h"
#include "ViewTypes/TYLayoutStyles.h"

namespace zk {

static constexpr const char* pagesKey = "pagesUsingCustomHeadersAndFooters";

TYPageAdornment::TYPageAdornment(const TYPageAdornment& other)
    : VFObject(other),
      owner_(other.owner_),
      pagesUsingCustomHeadersAndFooters_(other.pagesUsingCustomHeadersAndFooters_),
      pages_(deepCopy(other.pages_)),
      shouldMirrorMargins_(other.shouldMirrorMargins_),
      headerTopMargin_(other.headerTopMargin_),
      footerBottomMargin_(other.footerBottomMargin_)
{
}

TYPageAdornment::Pages TYPageAdornment::deepCopy(const Pages& pages)
{
    Pages copy;
    for (const auto& [page, types] : pages) {
        Types& copiedTypes = copy[page];
        for (const auto& [type, locations] : types) {
            Locations& copiedLocations = copiedTypes[type];
            for (const auto& [location, text] : locations)
                copiedLocations.emplace(location, text->copy());
        }
    }
    return copy;
}

bool TYPageAdornment::headersOrFootersAreActiveForAnyPages() const
{
    if (customHeadersAndFootersAreActiveForAnyPages())
        return true;
    auto master = pages_.find(TYPAMasterPagePageIdentifier);
    if (master == pages_.end())
        return false;
    for (const auto& [type, locations] : master->second) {
        for (const auto& [location, text] : locations) {
            if (text->length() > 0)
                return true;
        }
    }
    return false;
}

bool TYPageAdornment::customHeadersAndFootersAreActiveForPage(std::string_view pageIdentifier) const
{
    return pageIdentifier == TYPAMasterPagePageIdentifier || pagesUsingCustomHeadersAndFooters_.count(pageIdentifier) != 0;
}

void TYPageAdornment::setCustomHeadersAndFootersAreActive(bool active, std::string_view forPage)
{
    const std::string page(forPage);
    setActive(active, page);
    // Odd and even pages go together.
    if (page == TYPAOddPagesPageIdentifier)
        setActive(active, TYPAEvenPagesPageIdentifier);
    else if (page == TYPAEvenPagesPageIdentifier)
        setActive(active, TYPAOddPagesPageIdentifier);
}

void TYPageAdornment::setActive(bool active, const std::string& page)
{
    const ValueArray objects{Value(page)};
    const KeyValueSetMutation mutation = active ? KeyValueSetMutation::Union : KeyValueSetMutation::Minus;
    willChangeValueForKey(pagesKey, mutation, objects);
    if (active)
        pagesUsingCustomHeadersAndFooters_.insert(page);
    else
        pagesUsingCustomHeadersAndFooters_.erase(page);
    didChangeValueForKey(pagesKey, mutation, objects);
    willChangeValueForKey(pagesKey);
    didChangeValueForKey(pagesKey);
}

Ref<VSStyle> TYPageAdornment::newBaseStyleForLocation(std::string_view location) const
{
    auto [object, owner] = owner_.lock();
    VSStyleContext* context = owner ? owner->styleContext() : nullptr;
    Ref<VSStyle> base = owner ? owner->baseStyle() : nullptr;
    auto style = base ? make<VSStyle>(context, std::vector<Ref<VSStyle>>{base}) : make<VSStyle>(context);
    int alignment = TYTextAlignmentLeft;
    if (location == TYPACenterHeaderFooterName)
        alignment = TYTextAlignmentCenter;
    else if (location == TYPARightHeaderFooterName)
        alignment = TYTextAlignmentRight;
    style->setValue(Value(alignment), TYLayoutStyles::paragraphAlignment());
    return style;
}

std::string TYPageAdornment::pageIdentifierForPageNumber(int64_t pageNumber) const
{
    if (pageNumber == 1 && customHeadersAndFootersAreActiveForPage(TYPAFirstPagePageIdentifier))
        return TYPAFirstPagePageIdentifier;
    // Page 1 and every odd number are odd pages; 0 and negatives follow
    // their parity.
    const char* oddOrEven = (pageNumber % 2 != 0) ? TYPAOddPagesPageIdentifier : TYPAEvenPagesPageIdentifier;
    if (customHeadersAndFootersAreActiveForPage(oddOrEven))
        return oddOrEven;
    return TYPAMasterPagePageIdentifier;
}

Ref<TYTextStorage> TYPageAdornment::valueOfType(std::string_view type, std::string_view atLocation, int64_t pageNumber)
{
    return valueOfType(type, atLocation, pageIdentifierForPageNumber(pageNumber));
}

Ref<TYTextStorage> TYPageAdornment::valueOfType(std::string_view type, std::string_view atLocation,
                                                std::string_view pageIdentifier)
{
    Ref<TYTextStorage>& text = pages_[std::string(pageIdentifier)][std::string(type)][std::string(atLocation)];
    if (!text)
        text = make<TYTextStorage>(std::u16string(), newBaseStyleForLocation(atLocation));
    text->removeAttribute(TYBackgroundColorAttributeName, {0, text->length()});
    return text;
}

void TYPageAdornment::setValue(Ref<TYTextStorage> value, std::string_view ofType, std::string_view atLocation,
                               std::string_view pageIdentifier)
{
    auto page = pages_.find(pageIdentifier);
    if (page == pages_.end()) {
        if (!value)
            return;
        page = pages_.emplace(std::string(pageIdentifier), Types()).first;
    }
    auto type = page->second.find(ofType);
    if (type == page->second.end()) {
        if (!value)
            return;
        type = page->second.emplace(std::string(ofType), Locations()).first;
    }
    if (value)
        type->second[std::string(atLocation)] = std::move(value);
    else if (auto it = type->second.find(atLocation); it != type->second.end())
        type->second.erase(it);
}

void TYPageAdornment::copyHeadersAndFootersForPage(std::string_view sourcePage, std::string_view toPage)
{
    auto source = pages_.find(sourcePage);
    if (source == pages_.end()) {
        if (auto destination = pages_.find(toPage); destination != pages_.end())
            pages_.erase(destination);
        return;
    }
    Pages one{{std::string(toPage), source->second}};
    pages_[std::string(toPage)] = std::move(deepCopy(one).begin()->second);
}

ValueDictionary TYPageAdornment::debugDictionary() const
{
    ValueDictionary dictionary = VFObject::debugDictionary();
    dictionary["headerTopMargin"] = Value(headerTopMargin_);
    dictionary["footerBottomMargin"] = Value(footerBottomMargin_);
    ValueArray pages;
    for (const std::string& page : pagesUsingCustomHeadersAndFooters_)
        pages.push_back(Value(page));
    dictionary["pagesUsingCustomHeadersAndFooters"] = Value(std::move(pages));
    ValueDictionary texts;
    for (const auto& [page, types] : pages_) {
        ValueDictionary byType;
        for (const auto& [type, locations] : types) {
            ValueDictionary byLocation;
            for (const auto& [location, text] : locations)
                byLocation[location] = Value(text->plainString());
            byType[type] = Value(std::move(byLocation));
        }
        texts[page] = Value(std::move(byType));
    }
    dictionary["pageHeadersAndFootersByPageIdentifier"] = Value(std::move(texts));
    dictionary["shouldMirrorMargins"] = Value(shouldMirrorMargins_);
    return dictionary;
}

} // namespace zk
