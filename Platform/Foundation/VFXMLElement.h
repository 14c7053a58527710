#pragma once
// One element of an XML tree: a name, attributes in the order they were set,
// and children (elements and texts) in document order. Documents own their
// root element; elements own their children.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

class VFXMLElement;

// A comment node to append to an element. Comments are written but never
// read back: the parser passes over them.
class VFXMLComment {
public:
    explicit VFXMLComment(std::string string) : string_(std::move(string)) {}
    const std::string& string() const { return string_; }

private:
    std::string string_;
};

// A child of an element: a text, an element or a comment.
class VFXMLChild {
public:
    VFXMLChild(std::string text) : text_(std::move(text)) {}
    VFXMLChild(Ref<VFXMLElement> element) : element_(std::move(element)) {}
    VFXMLChild(const VFXMLComment& comment) : text_(comment.string()), isComment_(true) {}

    bool isElement() const { return bool(element_); }
    bool isText() const { return !element_ && !isComment_; }
    bool isComment() const { return isComment_; }
    // The text of a text or comment child; "" for an element.
    const std::string& text() const { return text_; }
    // The element of an element child; null otherwise.
    const Ref<VFXMLElement>& element() const { return element_; }

private:
    std::string text_;
    Ref<VFXMLElement> element_;
    bool isComment_ = false;
};

class VFXMLElement : public RefCounted {
public:
    explicit VFXMLElement(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // The line of the document the element starts on; 0 for an element made
    // in memory.
    int line() const { return line_; }
    void setLine(int line) { line_ = line; }

    const std::vector<VFXMLChild>& children() const { return children_; }
    // Appends an element child.
    void appendChild(Ref<VFXMLElement> child);
    void appendChild(const VFXMLComment& comment);
    // Appends text; text that follows text joins it, so a text child is never
    // next to another text child.
    void appendString(std::string_view text);
    // Room for that many more children or attributes, for a reader that
    // knows how many it is about to add.
    void reserveChildren(size_t count) { children_.reserve(children_.size() + count); }
    void reserveAttributes(size_t count) { attributes_.reserve(attributes_.size() + count); }
    // The first child element of that name, or null.
    Ref<VFXMLElement> firstChildNamed(std::string_view name) const;

    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }
    std::optional<std::string> attributeNamed(std::string_view name) const;
    // Setting an attribute that exists replaces its value in place.
    void setAttribute(std::string_view name, std::string_view string);
    void setAttribute(std::string_view name, const char* string) { setAttribute(name, std::string_view(string)); }
    void setAttribute(std::string_view name, const std::string& string) { setAttribute(name, std::string_view(string)); }
    // A 32-bit integer in decimal.
    void setAttribute(std::string_view name, int32_t integer);
    // A single-precision real, in the shortest text that reads back to the
    // same float.
    void setAttribute(std::string_view name, float real);
    // A value's text: strings as they are, integers in decimal, reals in the
    // shortest text that reads back to the same double, booleans "true" or
    // "false", dates as XML date-time texts, data in Base64. A null value
    // removes the attribute; arrays, dictionaries and objects have no
    // attribute form and leave the element unchanged.
    void setAttribute(std::string_view name, const Value& value);
    // These would pick a narrowing overload silently; say which one is meant.
    void setAttribute(std::string_view, double) = delete;
    void setAttribute(std::string_view, bool) = delete;
    void setAttribute(std::string_view, long) = delete;
    void setAttribute(std::string_view, long long) = delete;
    void setAttribute(std::string_view, unsigned) = delete;
    void removeAttribute(std::string_view name);
    void removeAttributeNamed(std::string_view name) { removeAttribute(name); }

    // The texts of the direct children, joined.
    std::string characterData() const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<VFXMLChild> children_;
    int line_ = 0;
};

// The element's character data (the texts of its direct children); "" for a
// null element.
std::string VFCharacterDataFromElement(const Ref<VFXMLElement>& element);
std::string VFCharacterDataFromElement(const VFXMLElement& element);

} // namespace zk
