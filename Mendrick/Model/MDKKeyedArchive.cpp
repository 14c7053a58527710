#include "Mendrick/Model/MDKKeyedArchive.h"

#include "Platform/Foundation/PropertyList.h"

#include <set>

namespace zk {

namespace {

constexpr const char* errorDomain = "MDKKeyedArchiveErrorDomain";

Value uid(size_t index) { return Value(ValueDictionary{{"CF$UID", Value((long long)index)}}); }

struct Writer {
    ValueArray objects{Value("$null")};
    std::map<std::string, size_t> classes;

    size_t classIndex(const std::string& name, ValueArray hierarchy)
    {
        auto found = classes.find(name);
        if (found != classes.end())
            return found->second;
        objects.push_back(Value(ValueDictionary{{"$classname", Value(name)}, {"$classes", Value(std::move(hierarchy))}}));
        classes[name] = objects.size() - 1;
        return objects.size() - 1;
    }

    size_t add(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            return 0;
        case Value::Type::Array: {
            size_t index = objects.size();
            objects.emplace_back();
            ValueArray refs;
            for (const auto& v : value.arrayValue())
                refs.push_back(uid(add(v)));
            size_t cls = classIndex("NSArray", {Value("NSArray"), Value("NSObject")});
            objects[index] = Value(ValueDictionary{{"NS.objects", Value(std::move(refs))}, {"$class", uid(cls)}});
            return index;
        }
        case Value::Type::Dictionary: {
            const auto& dict = value.dictionaryValue();
            size_t index = objects.size();
            objects.emplace_back();
            if (dict.size() == 2 && dict.count("NSKey") && dict.count("NSAscending")) {
                size_t key = add(dict.at("NSKey"));
                size_t cls = classIndex("NSSortDescriptor", {Value("NSSortDescriptor"), Value("NSObject")});
                objects[index] = Value(ValueDictionary{{"NSKey", uid(key)},
                                                       {"NSAscending", Value(dict.at("NSAscending").boolValue())},
                                                       {"NSSelector", uid(add(Value("compare:")))},
                                                       {"$class", uid(cls)}});
                return index;
            }
            ValueArray keys, values;
            for (const auto& [k, v] : dict) {
                keys.push_back(uid(add(Value(k))));
                values.push_back(uid(add(v)));
            }
            size_t cls = classIndex("NSDictionary", {Value("NSDictionary"), Value("NSObject")});
            objects[index] = Value(ValueDictionary{
                {"NS.keys", Value(std::move(keys))}, {"NS.objects", Value(std::move(values))}, {"$class", uid(cls)}});
            return index;
        }
        default:
            objects.push_back(value);
            return objects.size() - 1;
        }
    }
};

struct Reader {
    const ValueArray& objects;
    Error* error;
    std::set<size_t> open; // objects being decoded, against cycles

    std::optional<size_t> uidOf(const Value& v)
    {
        if (!v.isDictionary() || !v["CF$UID"].isInteger())
            return std::nullopt;
        int64_t n = v["CF$UID"].integerValue();
        if (n < 0 || size_t(n) >= objects.size())
            return std::nullopt;
        return size_t(n);
    }

    bool failWith(const std::string& message)
    {
        return fail(error, errorDomain, 1, "The archive cannot be read: " + message + ".");
    }

    std::string className(const Value& object)
    {
        auto cls = uidOf(object["$class"]);
        if (!cls)
            return {};
        return objects[*cls]["$classname"].stringValue();
    }

    std::optional<Value> decode(size_t index, int depth)
    {
        if (depth > MDKKeyedArchive::maximumDepth) {
            failWith("objects nested too deep");
            return std::nullopt;
        }
        if (index == 0)
            return Value();
        const Value& object = objects[index];
        if (!object.isDictionary())
            return object; // texts, numbers, data
        if (!open.insert(index).second) {
            failWith("an object refers to itself");
            return std::nullopt;
        }
        auto result = decodeObject(object, depth);
        open.erase(index);
        return result;
    }

    std::optional<Value> decodeReference(const Value& ref, int depth)
    {
        auto index = uidOf(ref);
        if (!index) {
            failWith("a reference outside the object table");
            return std::nullopt;
        }
        return decode(*index, depth + 1);
    }

    std::optional<Value> decodeObject(const Value& object, int depth)
    {
        std::string cls = className(object);
        if (cls == "NSArray" || cls == "NSMutableArray" || cls == "NSSet" || cls == "NSMutableSet") {
            ValueArray out;
            for (const auto& ref : object["NS.objects"].arrayValue()) {
                auto v = decodeReference(ref, depth);
                if (!v)
                    return std::nullopt;
                out.push_back(std::move(*v));
            }
            return Value(std::move(out));
        }
        if (cls == "NSDictionary" || cls == "NSMutableDictionary") {
            const auto& keys = object["NS.keys"].arrayValue();
            const auto& values = object["NS.objects"].arrayValue();
            if (keys.size() != values.size()) {
                failWith("a dictionary with unequal keys and values");
                return std::nullopt;
            }
            ValueDictionary out;
            for (size_t i = 0; i < keys.size(); ++i) {
                auto k = decodeReference(keys[i], depth);
                auto v = k ? decodeReference(values[i], depth) : std::nullopt;
                if (!k || !v)
                    return std::nullopt;
                if (!k->isString()) {
                    failWith("a dictionary key that is not a text");
                    return std::nullopt;
                }
                out[k->stringValue()] = std::move(*v);
            }
            return Value(std::move(out));
        }
        if (cls == "NSSortDescriptor") {
            auto key = decodeReference(object["NSKey"], depth);
            if (!key || !key->isString()) {
                failWith("a sort descriptor without a key");
                return std::nullopt;
            }
            return Value(ValueDictionary{{"NSKey", *key}, {"NSAscending", Value(object["NSAscending"].boolValue())}});
        }
        if (cls == "NSString" || cls == "NSMutableString") {
            auto text = object["NS.string"];
            if (text.isString())
                return text;
        }
        if (cls == "NSData" || cls == "NSMutableData") {
            auto data = object["NS.data"];
            if (data.isData())
                return data;
        }
        failWith("an object of an unknown kind (" + (cls.empty() ? std::string("no class") : cls) + ")");
        return std::nullopt;
    }
};

} // namespace

Data MDKKeyedArchive::archivedDataWithRootDictionary(const ValueDictionary& root)
{
    Writer writer;
    size_t rootIndex = writer.add(Value(root));
    ValueDictionary archive{{"$archiver", Value("NSKeyedArchiver")},
                            {"$version", Value(100000)},
                            {"$top", Value(ValueDictionary{{"root", uid(rootIndex)}})},
                            {"$objects", Value(std::move(writer.objects))}};
    return propertyListData(Value(std::move(archive)), PropertyListFormat::Binary);
}

std::optional<ValueDictionary> MDKKeyedArchive::unarchiveRootDictionary(const Data& data, Error* error)
{
    if (data.size() > maximumBytes) {
        fail(error, errorDomain, 2, "The archive is larger than " + std::to_string(maximumBytes) + " bytes.");
        return std::nullopt;
    }
    auto plist = propertyListFromData(data, error);
    if (!plist)
        return std::nullopt;
    if (!plist->isDictionary() || (*plist)["$archiver"].stringValue() != "NSKeyedArchiver" ||
        !(*plist)["$objects"].isArray()) {
        fail(error, errorDomain, 1, "The data is not a keyed archive.");
        return std::nullopt;
    }
    Reader reader{(*plist)["$objects"].arrayValue(), error, {}};
    auto root = reader.uidOf((*plist)["$top"]["root"]);
    if (!root) {
        fail(error, errorDomain, 1, "The keyed archive has no root object.");
        return std::nullopt;
    }
    auto value = reader.decode(*root, 0);
    if (!value)
        return std::nullopt;
    if (!value->isDictionary()) {
        fail(error, errorDomain, 1, "The keyed archive's root is not a dictionary.");
        return std::nullopt;
    }
    return value->dictionaryValue();
}

} // namespace zk
