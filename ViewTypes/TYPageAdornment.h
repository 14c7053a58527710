#pragma once
// The page headers and footers of a printed document and the margins they
// use. Each page kind (the master page, and optionally the first page, the
// odd pages and the even pages) has headers and footers at three locations
// (left, center, right); a page kind other than the master page counts only
// while its custom headers and footers are switched on. Odd and even pages
// switch together.
//
// Texts are made lazily with an empty string and a base style aligned by
// their location, so reading a page kind that was never set fills it in.
// Page identifiers, types and locations are the constants below.

#include "Platform/Foundation/VFObject.h"
#include "Platform/Style/VSStyleListener.h"
#include "ViewTypes/TYTextStorage.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace zk {

class VSStyle;
class VSStyleContext;

inline constexpr const char* TYPAMasterPagePageIdentifier = "masterPage";
inline constexpr const char* TYPAFirstPagePageIdentifier = "firstPage";
inline constexpr const char* TYPAOddPagesPageIdentifier = "oddPages";
inline constexpr const char* TYPAEvenPagesPageIdentifier = "evenPages";
inline constexpr const char* TYPAHeadersIdentifier = "headers";
inline constexpr const char* TYPAFootersIdentifier = "footers";
inline constexpr const char* TYPALeftHeaderFooterName = "left";
inline constexpr const char* TYPACenterHeaderFooterName = "center";
inline constexpr const char* TYPARightHeaderFooterName = "right";
inline constexpr const char* TYPAHeaderBottomMarginIdentifier = "headerBottomMargin";
inline constexpr const char* TYPAFooterTopMarginIdentifier = "footerTopMargin";

// The document side: its style context and base style.
class TYPageAdornmentOwner {
public:
    virtual VSStyleContext* styleContext() = 0;
    virtual Ref<VSStyle> baseStyle() = 0;

protected:
    ~TYPageAdornmentOwner() = default;
};

class TYPageAdornment : public VFObject {
public:
    // location -> text; type -> locations; page -> types.
    using Locations = std::map<std::string, Ref<TYTextStorage>, std::less<>>;
    using Types = std::map<std::string, Locations, std::less<>>;
    using Pages = std::map<std::string, Types, std::less<>>;

    // The owner is held weakly.
    template <class T>
        requires std::derived_from<T, Object> && std::derived_from<T, TYPageAdornmentOwner>
    explicit TYPageAdornment(T* owner) : owner_(owner)
    {
    }
    TYPageAdornment(const TYPageAdornment& other);  // a deep copy; observers are not copied
    TYPageAdornment& operator=(const TYPageAdornment&) = delete;
    Ref<TYPageAdornment> copy() const { return make<TYPageAdornment>(*this); }

    bool headersOrFootersAreActiveForAnyPages() const;
    bool customHeadersAndFootersAreActiveForAnyPages() const { return !pagesUsingCustomHeadersAndFooters_.empty(); }
    bool customHeadersAndFootersAreActiveForPage(std::string_view pageIdentifier) const;
    void setCustomHeadersAndFootersAreActive(bool active, std::string_view forPage);
    const std::set<std::string, std::less<>>& pagesUsingCustomHeadersAndFooters() const { return pagesUsingCustomHeadersAndFooters_; }

    // A new base style in the owner's context, cascading from the owner's
    // base style, aligned left, centred or right by location.
    Ref<VSStyle> newBaseStyleForLocation(std::string_view location) const;

    // The page kind whose headers and footers a page number uses.
    std::string pageIdentifierForPageNumber(int64_t pageNumber) const;
    Ref<TYTextStorage> valueOfType(std::string_view type, std::string_view atLocation, int64_t pageNumber);
    // The stored text, made first when absent; returned without background
    // colour.
    Ref<TYTextStorage> valueOfType(std::string_view type, std::string_view atLocation, std::string_view pageIdentifier);
    // Null removes the location's text.
    using VFObject::setValue;
    void setValue(Ref<TYTextStorage> value, std::string_view ofType, std::string_view atLocation,
                  std::string_view pageIdentifier);
    void copyHeadersAndFootersForPage(std::string_view sourcePage, std::string_view toPage);
    const Pages& pageHeadersAndFootersByPageIdentifier() const { return pages_; }

    double headerTopMargin() const { return headerTopMargin_; }
    void setHeaderTopMargin(double margin) { headerTopMargin_ = margin; }
    double footerBottomMargin() const { return footerBottomMargin_; }
    void setFooterBottomMargin(double margin) { footerBottomMargin_ = margin; }
    bool shouldMirrorMargins() const { return shouldMirrorMargins_; }
    void setShouldMirrorMargins(bool mirror) { shouldMirrorMargins_ = mirror; }

    ValueDictionary debugDictionary() const override;

private:
    static Pages deepCopy(const Pages& pages);
    void setActive(bool active, const std::string& page);

    WeakInterface<TYPageAdornmentOwner> owner_;
    std::set<std::string, std::less<>> pagesUsingCustomHeadersAndFooters_;
    Pages pages_;
    bool shouldMirrorMargins_ = false;
    double headerTopMargin_ = 18.0;
    double footerBottomMargin_ = 18.0;
};

} // namespace zk
