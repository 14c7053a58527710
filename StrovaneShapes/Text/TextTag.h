#pragma once
// Text tags: variables written into a graphic's text between "<%" and "%>"
// (the canvas name, the page number, today's date, the document's author,
// the graphic's width ...), replaced by their values in the copy of the text
// that is shown. A tag is "<%" name [" " argument] "%>"; names match
// without regard to case; a tag that is unknown or has no value stays.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Text/AttributedString.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

// What tags read of the canvas the text is shown on. Text areas keep a
// weak reference to the canvas they were shown on last, so that a change
// of their text resolves its tags again for that canvas.
struct TextTagCanvas : Object {
    std::string sheetTitle;
    bool isMasterModel = false;
    Point rulerOrigin;
    Size pageSize{612, 792};
    Point pageOrigin; // where the page grid starts
    int64_t horizontalPages = 1;
    int64_t verticalPages = 1;
    bool printCanvasOnOnePage = false;
    // A length in points as the canvas shows lengths, with its unit.
    std::function<std::string(double)> unitString;

    int64_t printingPages() const { return printCanvasOnOnePage ? 1 : horizontalPages * verticalPages; }
};

// What tags read of the document; canvases are compared by identity.
struct TextTagDocument : Object {
    std::vector<Ref<TextTagCanvas>> models;
    std::vector<Ref<TextTagCanvas>> masterModels;
    std::string displayName;
    std::optional<SystemDate> creationDate, lastModificationDate;
    std::optional<std::string> creator, lastModifier;
    ValueDictionary userData;
};

// What tags read of the graphic whose text holds them.
struct TextTagGraphic {
    std::string layerName;
    Rect geometricBounds;
    // The length of the line the graphic labels, when it labels one.
    std::optional<double> labelledLineLength;
    ValueDictionary userData;
    std::optional<std::string> name;
    std::string shortDescription;
};

class TextTag : public Object {
public:
    using Replacement = std::function<std::optional<std::string>(const std::optional<std::string>& argument, const TextTagGraphic&,
                                                                 const TextTagCanvas&, const TextTagDocument*)>;

    TextTag(std::string tagString, std::string name, double order, uint64_t type, Replacement replacement,
            std::function<bool(const TextTagGraphic&)> applies = {});

    const std::string& tagString() const { return tagString_; }
    // The localized display name.
    std::string name() const;
    double tagOrder() const { return tagOrder_; }
    uint64_t tagType() const { return tagType_; }
    bool appliesToGraphic(const TextTagGraphic& graphic) const { return !applies_ || applies_(graphic); }
    // Ascending when the other's order is greater; never equal.
    int compareOrder(const TextTag& other) const { return other.tagOrder_ > tagOrder_ ? -1 : 1; }
    std::optional<std::string> replacement(const std::optional<std::string>& argument, const TextTagGraphic& graphic,
                                           const TextTagCanvas& canvas, const TextTagDocument* document) const;

    static void registerTextTag(const Ref<TextTag>& tag);
    static void registerAllTags();
    // The registered tags sorted by their order.
    static std::vector<Ref<TextTag>> allTextTags();
    static bool hasPossibleTags(const AttributedString& text);
    // Replaces the tags in place; 1 when at least one was replaced, else 0.
    static unsigned replaceTagsInText(AttributedString& text, const TextTagGraphic& graphic, const TextTagCanvas& canvas,
                                      const TextTagDocument* document);

private:
    std::string tagString_;
    std::string name_;
    double tagOrder_;
    uint64_t tagType_;
    Replacement replacement_;
    std::function<bool(const TextTagGraphic&)> applies_;
};

// A date written with percent directives ("%d.%m.%Y"; "%x" the date) in
// the local time zone.
std::string formatTextTagDate(SystemDate date, const std::string& format);

} // namespace zk
