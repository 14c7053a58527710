#pragma once
// The page headers and footers of a printed plan. Each page kind (master,
// first, odd, even) may hold a header and a footer, each with a left, a
// center and a right field of styled text. The master page's fields apply
// to every page; the others apply only while custom fields are active for
// that page (odd and even pages switch together). The header's distance
// from the top edge, the footer's from the bottom edge (points, 18 by
// default) and mirroring on facing pages complete the setting.
//
// The project owns one adornment and writes it inside its element
// ("page-adornment"; an adornment with nothing to say writes nothing). Before
// a save the package writer embeds linked files (importExternalFiles) and
// gathers every attachment file into the package's "pageAttachments" folder
// (gatherAttachments).
//
// Main thread only.

#include "Model/Formatting/ZKPageAdornmentText.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/XMLArchiving.h"
#include "Platform/Style/VSStyle.h"

#include <map>
#include <set>
#include <string>

namespace zk {

class VSStyleContext;
class ZKProject;

// Page identifiers.
inline constexpr const char* TYPAMasterPagePageIdentifier = "masterPage";
inline constexpr const char* TYPAFirstPagePageIdentifier = "firstPage";
inline constexpr const char* TYPAOddPagesPageIdentifier = "oddPages";
inline constexpr const char* TYPAEvenPagesPageIdentifier = "evenPages";
// Types.
inline constexpr const char* TYPAHeadersIdentifier = "headers";
inline constexpr const char* TYPAFootersIdentifier = "footers";
// Locations.
inline constexpr const char* TYPALeftHeaderFooterName = "left";
inline constexpr const char* TYPACenterHeaderFooterName = "center";
inline constexpr const char* TYPARightHeaderFooterName = "right";

// The name of the package folder that holds the attachment files.
inline constexpr const char* TYPageAttachmentsFolderName = "pageAttachments";

class TYPageAdornment : public Object, public XMLArchiving {
public:
    // location -> text
    using Fields = std::map<std::string, Ref<ZKPageAdornmentText>, std::less<>>;
    // type -> fields
    using PageFields = std::map<std::string, Fields, std::less<>>;
    // page identifier -> page fields
    using PagesFields = std::map<std::string, PageFields, std::less<>>;

    // The owner gives the base style of the fields (weak; may be absent).
    explicit TYPageAdornment(ZKProject* owner = nullptr);
    ~TYPageAdornment() override;

    ZKProject* owner() const;

    const PagesFields& pageHeadersAndFootersByPageIdentifier() const { return pages_; }
    // The text at a place, or null.
    Ref<ZKPageAdornmentText> valueOfType(const std::string& type, const std::string& atLocation,
                                         const std::string& pageIdentifier) const;
    // Stores a text (null removes it), making the page and type entries as
    // needed.
    void setValue(const Ref<ZKPageAdornmentText>& value, const std::string& ofType, const std::string& atLocation,
                  const std::string& pageIdentifier);

    // Always true for the master page.
    bool customHeadersAndFootersAreActiveForPage(const std::string& pageIdentifier) const;
    // Odd and even pages are switched together.
    void setCustomHeadersAndFootersAreActive(bool active, const std::string& forPage);

    double headerTopMargin() const { return headerTopMargin_; }
    void setHeaderTopMargin(double points) { headerTopMargin_ = points; }
    double footerBottomMargin() const { return footerBottomMargin_; }
    void setFooterBottomMargin(double points) { footerBottomMargin_ = points; }
    bool shouldMirrorMargins() const { return shouldMirrorMargins_; }
    void setShouldMirrorMargins(bool mirror) { shouldMirrorMargins_ = mirror; }

    // A new style cascading from the owner's base style (none without an
    // owner), aligned left, center or right by location.
    Ref<VSStyle> newBaseStyleForLocation(const std::string& location) const;

    // --- XML
    static constexpr const char* xmlElementNameString = "page-adornment";
    std::string xmlElementName() const override { return xmlElementNameString; }
    // Writes the whole "page-adornment" element into the document's top
    // element; nothing when it has nothing to say. Always true.
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    // The cursor stands in the opened "page-adornment" element. Groups and
    // fields are found by name in any order; elements of other names are
    // passed over. Always true: a field whose text cannot be made stays
    // empty (the reason goes to *error when given).
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;
    // The package's "pageAttachments" folder, used while reading to give
    // embedded files their bytes (in place of the attachment archive
    // context's files); not kept beyond the read.
    void setAttachmentFolderForReading(const ZKFolderContents* folder) { readingFolder_ = folder; }

    // --- Attachment files
    // Embeds the file of every linked attachment; one that cannot be read
    // stays linked.
    void importExternalFiles();
    // Adds the embedded files of every field to the folder.
    void gatherAttachments(std::set<std::string>& gathered, ZKFolderContents& intoFolder);

private:
    bool appendHeadersAndFooters(const PageFields* page, bool isActive, const char* withName,
                                 VFXMLDocument& document) const;
    bool appendHeadersOrFooters(const Fields& fields, const char* name, VFXMLDocument& document) const;
    void loadXML(VFXMLCursor& cursor, const std::string& forPage, const ZKFolderContents* folder, Error* error);
    void loadHeaderFooterXML(VFXMLCursor& cursor, const std::string& ofType, const std::string& forPage,
                             const ZKFolderContents* folder, Error* error);
    // Calls the visitor for every text present, in page, type and location
    // order.
    template <class Visitor>
    void eachText(Visitor&& visitor);

    Weak<ZKProject> owner_;
    PagesFields pages_;
    std::set<std::string, std::less<>> customPages_;
    double headerTopMargin_ = 18;
    double footerBottomMargin_ = 18;
    bool shouldMirrorMargins_ = false;
    const ZKFolderContents* readingFolder_ = nullptr;
};

} // namespace zk
