#pragma once
// The pasteboard as the outline's copy, paste, drag and script code sees it:
// a list of items, each holding one representation per type identifier
// (data, a string or a property list), and the types declared for the
// whole pasteboard. Code never talks to a system clipboard directly; it is
// handed a TYPasteboard.
//
// TYMemoryPasteboard keeps everything in memory. Named pasteboards are
// shared process-wide by name (TYGeneralPasteboardName for the general
// one); the window layer puts the system clipboard behind the same
// interface.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk {

inline constexpr const char* TYGeneralPasteboardName = "general";
inline constexpr const char* TYPasteboardTypeString = "public.utf8-plain-text";
inline constexpr const char* TYPasteboardTypeURL = "public.url";
inline constexpr const char* TYPasteboardTypeFileURL = "public.file-url";
inline constexpr const char* TYPasteboardTypeRTF = "public.rtf";
// Contact cards as vCard text (one or more cards).
inline constexpr const char* TYPasteboardTypeVCard = "public.vcard";

// One item: its representations by type, in the order they were set.
struct TYPasteboardItem {
    std::vector<std::pair<std::string, Value>> representations;
    const Value* valueForType(const std::string& type) const;
    void setValue(Value value, const std::string& type);
};

// What readObjects() may make of items.
enum class TYPasteboardReadableClass { String, URL };

class TYPasteboard : public Object {
public:
    // Clears the pasteboard and declares its types; answers the new change
    // count. The owner is not kept (nothing here writes lazily).
    virtual int64_t declareTypes(const std::vector<std::string>& types, Object* owner) = 0;
    // Adds types to those declared; answers the change count.
    virtual int64_t addTypes(const std::vector<std::string>& types, Object* owner) = 0;
    virtual int64_t changeCount() const = 0;
    // The declared types, then the types of items, each once.
    virtual std::vector<std::string> types() const = 0;
    // The first of `types` that the pasteboard holds.
    std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& types) const;
    std::optional<std::string> firstAvailableTypeFromSet(const std::set<std::string>& types) const;

    // Setting a representation declares its type when it is not declared.
    virtual bool setData(Data data, const std::string& type) = 0;
    virtual bool setString(std::string string, const std::string& type) = 0;
    virtual bool setPropertyList(Value propertyList, const std::string& type) = 0;
    // Conversions: a string reads as its UTF-8 data and data of valid
    // UTF-8 as a string; a property list as its XML data; data that holds a
    // property list as that property list.
    virtual Value propertyListForType(const std::string& type) const = 0;
    virtual std::optional<std::string> stringForType(const std::string& type) const = 0;
    virtual std::optional<Data> dataForType(const std::string& type) const = 0;

    // Writes one item per string (a plain string, or a URL when it looks
    // like one with a scheme); false when an object is not a string.
    virtual bool writeObjects(const ValueArray& objects) = 0;
    // The strings or URLs that the items hold, in item order.
    virtual ValueArray readObjects(const std::vector<TYPasteboardReadableClass>& classes) const = 0;

    // The pasteboard underneath a wrapper; itself where there is none.
    virtual Object* platformPasteboard() { return this; }
    std::vector<std::string> readableURLPasteboardTypes() const { return {TYPasteboardTypeFileURL, TYPasteboardTypeURL}; }
    // The first URL on the pasteboard, if any.
    std::optional<std::string> URL() const;
    virtual std::vector<TYPasteboardItem> pasteboardItems() const = 0;
};

class TYMemoryPasteboard final : public TYPasteboard {
public:
    // The shared pasteboard of that name, made on first use.
    static Ref<TYMemoryPasteboard> named(const std::string& name);
    static Ref<TYMemoryPasteboard> general() { return named(TYGeneralPasteboardName); }

    const std::string& name() const { return name_; }

    int64_t declareTypes(const std::vector<std::string>& types, Object* owner) override;
    int64_t addTypes(const std::vector<std::string>& types, Object* owner) override;
    int64_t changeCount() const override { return changeCount_; }
    std::vector<std::string> types() const override;
    bool setData(Data data, const std::string& type) override;
    bool setString(std::string string, const std::string& type) override;
    bool setPropertyList(Value propertyList, const std::string& type) override;
    Value propertyListForType(const std::string& type) const override;
    std::optional<std::string> stringForType(const std::string& type) const override;
    std::optional<Data> dataForType(const std::string& type) const override;
    bool writeObjects(const ValueArray& objects) override;
    ValueArray readObjects(const std::vector<TYPasteboardReadableClass>& classes) const override;
    std::vector<TYPasteboardItem> pasteboardItems() const override { return items_; }

    explicit TYMemoryPasteboard(std::string name = {}) : name_(std::move(name)) {}

private:
    bool setValue(Value value, const std::string& type);
    const Value* firstValueForType(const std::string& type) const;

    std::string name_;
    int64_t changeCount_ = 0;
    std::vector<std::string> declaredTypes_;
    std::vector<TYPasteboardItem> items_;
};

} // namespace zk
