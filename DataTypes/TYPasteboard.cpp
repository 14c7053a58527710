#include "DataTypes/TYPasteboard.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Unicode.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

namespace zk {

const Value* TYPasteboardItem::valueForType(const std::string& type) const
{
    for (const auto& [itemType, value] : representations) {
        if (itemType == type)
            return &value;
    }
    return nullptr;
}

void TYPasteboardItem::setValue(Value value, const std::string& type)
{
    for (auto& [itemType, held] : representations) {
        if (itemType == type) {
            held = std::move(value);
            return;
        }
    }
    representations.emplace_back(type, std::move(value));
}

std::optional<std::string> TYPasteboard::availableTypeFromArray(const std::vector<std::string>& wanted) const
{
    const std::vector<std::string> held = types();
    for (const std::string& type : wanted) {
        if (std::find(held.begin(), held.end(), type) != held.end())
            return type;
    }
    return std::nullopt;
}

std::optional<std::string> TYPasteboard::firstAvailableTypeFromSet(const std::set<std::string>& wanted) const
{
    // In the pasteboard's own order, which is the writer's preference.
    for (const std::string& type : types()) {
        if (wanted.count(type))
            return type;
    }
    return std::nullopt;
}

std::optional<std::string> TYPasteboard::URL() const
{
    for (const std::string& type : readableURLPasteboardTypes()) {
        if (std::optional<std::string> url = stringForType(type))
            return url;
    }
    return std::nullopt;
}

// --- In memory

Ref<TYMemoryPasteboard> TYMemoryPasteboard::named(const std::string& name)
{
    static std::mutex mutex;
    static auto* pasteboards = new std::unordered_map<std::string, Ref<TYMemoryPasteboard>>();
    std::lock_guard lock(mutex);
    Ref<TYMemoryPasteboard>& pasteboard = (*pasteboards)[name];
    if (!pasteboard)
        pasteboard = make<TYMemoryPasteboard>(name);
    return pasteboard;
}

int64_t TYMemoryPasteboard::declareTypes(const std::vector<std::string>& types, Object*)
{
    declaredTypes_.clear();
    items_.clear();
    ++changeCount_;
    for (const std::string& type : types) {
        if (std::find(declaredTypes_.begin(), declaredTypes_.end(), type) == declaredTypes_.end())
            declaredTypes_.push_back(type);
    }
    return changeCount_;
}

int64_t TYMemoryPasteboard::addTypes(const std::vector<std::string>& types, Object*)
{
    for (const std::string& type : types) {
        if (std::find(declaredTypes_.begin(), declaredTypes_.end(), type) == declaredTypes_.end())
            declaredTypes_.push_back(type);
    }
    return changeCount_;
}

std::vector<std::string> TYMemoryPasteboard::types() const
{
    std::vector<std::string> types = declaredTypes_;
    for (const TYPasteboardItem& item : items_) {
        for (const auto& [type, value] : item.representations) {
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
        }
    }
    return types;
}

bool TYMemoryPasteboard::setValue(Value value, const std::string& type)
{
    if (type.empty())
        return false;
    if (items_.empty())
        items_.emplace_back();
    items_.front().setValue(std::move(value), type);
    addTypes({type}, nullptr);
    return true;
}

bool TYMemoryPasteboard::setData(Data data, const std::string& type) { return setValue(Value(std::move(data)), type); }

bool TYMemoryPasteboard::setString(std::string string, const std::string& type)
{
    return setValue(Value(std::move(string)), type);
}

bool TYMemoryPasteboard::setPropertyList(Value propertyList, const std::string& type)
{
    // Only what a property list can hold.
    Error error;
    if (!propertyListData(propertyList, PropertyListFormat::XML, &error))
        return false;
    return setValue(std::move(propertyList), type);
}

const Value* TYMemoryPasteboard::firstValueForType(const std::string& type) const
{
    for (const TYPasteboardItem& item : items_) {
        if (const Value* value = item.valueForType(type))
            return value;
    }
    return nullptr;
}

Value TYMemoryPasteboard::propertyListForType(const std::string& type) const
{
    const Value* value = firstValueForType(type);
    if (!value)
        return {};
    if (value->isData()) {
        if (std::optional<Value> plist = propertyListFromData(value->dataValue(), nullptr))
            return *plist;
        return {};
    }
    return *value;
}

std::optional<std::string> TYMemoryPasteboard::stringForType(const std::string& type) const
{
    const Value* value = firstValueForType(type);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->stringValue();
    if (value->isData()) {
        std::string text(value->dataValue().begin(), value->dataValue().end());
        if (isValidUTF8(text))
            return text;
    }
    return std::nullopt;
}

std::optional<Data> TYMemoryPasteboard::dataForType(const std::string& type) const
{
    const Value* value = firstValueForType(type);
    if (!value)
        return std::nullopt;
    if (value->isData())
        return value->dataValue();
    if (value->isString())
        return Data(value->stringValue().begin(), value->stringValue().end());
    return propertyListData(*value, PropertyListFormat::XML, nullptr);
}

static bool looksLikeURL(const std::string& text)
{
    const size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    return std::all_of(text.begin(), text.begin() + long(colon),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
}

bool TYMemoryPasteboard::writeObjects(const ValueArray& objects)
{
    if (!std::all_of(objects.begin(), objects.end(), [](const Value& v) { return v.isString(); }))
        return false;
    for (const Value& object : objects) {
        TYPasteboardItem item;
        const std::string& text = object.stringValue();
        if (looksLikeURL(text))
            item.setValue(object, text.starts_with("file://") ? TYPasteboardTypeFileURL : TYPasteboardTypeURL);
        item.setValue(object, TYPasteboardTypeString);
        items_.push_back(std::move(item));
    }
    return true;
}

ValueArray TYMemoryPasteboard::readObjects(const std::vector<TYPasteboardReadableClass>& classes) const
{
    ValueArray objects;
    for (const TYPasteboardItem& item : items_) {
        for (TYPasteboardReadableClass readable : classes) {
            const Value* value = nullptr;
            if (readable == TYPasteboardReadableClass::URL) {
                value = item.valueForType(TYPasteboardTypeFileURL);
                if (!value)
                    value = item.valueForType(TYPasteboardTypeURL);
            } else {
                value = item.valueForType(TYPasteboardTypeString);
            }
            if (value && value->isString()) {
                objects.push_back(*value);
                break;
            }
        }
    }
    return objects;
}

} // namespace zk
