#pragma once
// The styled text of one page header or footer field: plain UTF-8 text in
// which each U+FFFC (object replacement character) stands for one
// attachment, in order. An attachment is either a variable (page number,
// date, title ... resolved when the page is drawn) or a file (an image shown
// in the field).
//
// A file attachment is held embedded (its bytes) under a file name, or linked
// (a path on this machine that the user chose). Only embedded files are
// written: the XML names them, and the package writer stores their bytes in
// the package's "pageAttachments" folder under that name. A link is never
// read from a document, so a plan cannot make a save read a file outside its
// package. Names read from a document must be single path components;
// anything else is refused.
//
// Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Style/VSStyle.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VFXMLCursor;
class VFXMLDocument;
class ZKAttachmentArchiveContext;

// The element of a field's text, and of each of its attachments.
inline constexpr const char* ZKPageAdornmentTextXMLElementName = "styled-text";
inline constexpr const char* ZKPageAdornmentAttachmentXMLElementName = "attachment";
// The object replacement character that marks an attachment in the text.
inline constexpr std::string_view ZKAttachmentCharacter = "\xEF\xBF\xBC";

// Files of a package folder by member name.
using ZKFolderContents = std::map<std::string, Data, std::less<>>;

struct ZKPageAdornmentAttachment {
    // Set for a variable attachment ("pageNumber", "date", ...).
    std::string variableIdentifier;
    // A file attachment: its name in the package folder (one path
    // component), its bytes when embedded, its path when linked.
    std::string fileName;
    std::optional<Data> fileContents;
    std::optional<std::filesystem::path> externalURL;

    bool isVariable() const { return !variableIdentifier.empty(); }
};

class ZKPageAdornmentText : public Object {
public:
    ZKPageAdornmentText(std::string string, Ref<VSStyle> baseStyle);
    // A text holding one variable attachment.
    static Ref<ZKPageAdornmentText> withVariable(const std::string& variableIdentifier, Ref<VSStyle> baseStyle);

    const std::string& string() const { return string_; }
    bool isEmpty() const { return string_.empty(); }
    const Ref<VSStyle>& baseStyle() const { return baseStyle_; }
    const std::vector<ZKPageAdornmentAttachment>& attachments() const { return attachments_; }

    // Appends an attachment and its marker character.
    void appendAttachment(ZKPageAdornmentAttachment attachment);
    void appendString(std::string_view string) { string_ += string; }

    // Visits every attachment, in text order; the visitor may change it.
    void eachAttachment(const std::function<void(ZKPageAdornmentAttachment&)>& visitor);

    // Adds the bytes of every embedded file to the folder under its file
    // name; `gathered` remembers the names already added (by any text), so
    // a name used twice with other bytes is given a unique name here.
    void gatherAttachments(std::set<std::string>& gathered, ZKFolderContents& intoFolder);

    // --- XML: the "styled-text" element holds texts and "attachment"
    // elements (attribute "variable", or "name" of an embedded file).
    // Appends the element to the document's top element.
    void appendXML(VFXMLDocument& document) const;
    // Whether the cursor's next child element is a text element.
    static bool canCreateFromNextChildXML(VFXMLCursor& cursor);
    // Reads the element the cursor stands in. File names are taken from
    // `folder` (the package's "pageAttachments" contents) when given; a name
    // that is not one path component fails with an error.
    static Ref<ZKPageAdornmentText> fromXML(VFXMLCursor& cursor, Ref<VSStyle> baseStyle,
                                            const ZKFolderContents* folder, Error* error);

private:
    std::string string_;
    Ref<VSStyle> baseStyle_;
    std::vector<ZKPageAdornmentAttachment> attachments_;
};

// Whether a name from a document can name a member of a package folder: one
// path component, not "." or "..", no "/", "\" or NUL, not empty.
bool ZKIsSinglePathComponent(std::string_view name);

} // namespace zk
