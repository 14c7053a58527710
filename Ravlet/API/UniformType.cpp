#include "Ravlet/API/UniformType.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace zk::Ravlet {

namespace {

using KnownType = UTI::Declaration;
using TypeTable = std::vector<KnownType>;

// The types scripts and plug-ins name, with the parents that conformance
// walks. Every chain ends at "public.item".
TypeTable builtInTypes()
{
    return {
        {"public.item", "Item", {}, {}},
        {"public.content", "Content", {}, {"public.item"}},
        {"public.data", "Data", {}, {"public.item"}},
        {"public.directory", "Folder", {}, {"public.item"}},
        {"public.folder", "Folder", {}, {"public.directory"}},
        {"com.apple.package", "Package", {}, {"public.directory"}},
        {"public.archive", "Archive", {}, {"public.data"}},
        {"public.zip-archive", "Zip archive", {"zip"}, {"public.archive"}},
        {"public.text", "Text", {}, {"public.data", "public.content"}},
        {"public.plain-text", "Plain text", {"txt", "text"}, {"public.text"}},
        {"public.utf8-plain-text", "Unicode text", {}, {"public.plain-text"}},
        {"public.xml", "XML", {"xml"}, {"public.text"}},
        {"public.json", "JSON", {"json"}, {"public.text"}},
        {"public.rtf", "Rich text", {"rtf"}, {"public.text"}},
        {"com.apple.rtfd", "Rich text with attachments", {"rtfd"}, {"com.apple.package", "public.content"}},
        {"public.image", "Image", {}, {"public.data", "public.content"}},
        {"public.jpeg", "JPEG image", {"jpeg", "jpg"}, {"public.image"}},
        {"public.tiff", "TIFF image", {"tiff", "tif"}, {"public.image"}},
        {"com.compuserve.gif", "GIF image", {"gif"}, {"public.image"}},
        {"public.png", "PNG image", {"png"}, {"public.image"}},
        {"com.adobe.pdf", "PDF document", {"pdf"}, {"public.data", "public.content"}},
        {"com.apple.property-list", "Property list", {"plist"}, {"public.data"}},
        {"com.apple.xml-property-list", "XML property list", {}, {"com.apple.property-list", "public.xml"}},
        {"com.apple.binary-property-list", "Binary property list", {}, {"com.apple.property-list"}},
        {"com.varoworks.frameworks.ravlet.simple-plugin", "Plug-in", {"zkjs"}, {"public.plain-text"}},
        {"com.varoworks.frameworks.ravlet.compressed-simple-plugin", "Compressed plug-in", {"zkjsz"}, {"public.data"}},
        {"com.varoworks.frameworks.ravlet.plugin", "Plug-in package", {"zkplugin"}, {"com.apple.package"}},
    };
}

// The table in force. Declaring a type replaces it by a longer copy, so a
// reader keeps a consistent table for as long as it holds the snapshot.
struct Types {
    std::mutex lock;
    std::shared_ptr<const TypeTable> table =
        std::make_shared<const TypeTable>(builtInTypes());
};

Types& types()
{
    static Types* shared = new Types;  // never destroyed: read until exit
    return *shared;
}

std::shared_ptr<const TypeTable> knownTypes()
{
    std::lock_guard<std::mutex> guard(types().lock);
    return types().table;
}

const KnownType* known(const TypeTable& table, std::string_view identifier)
{
    for (const KnownType& type : table)
        if (identifier == type.identifier)
            return &type;
    return nullptr;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Depth-first up the parents; the table has no cycles, and its chains are a
// few levels deep.
bool reaches(const TypeTable& table, std::string_view from, std::string_view to)
{
    if (from == to)
        return true;
    const KnownType* type = known(table, from);
    if (!type)
        return false;
    return std::any_of(type->parents.begin(), type->parents.end(),
                       [&](const std::string& parent) { return reaches(table, parent, to); });
}

} // namespace

UTI UTI::forPathExtension(std::string_view extension)
{
    std::shared_ptr<const TypeTable> table = knownTypes();
    for (const KnownType& type : *table)
        for (const std::string& e : type.extensions)
            if (equalsIgnoringASCIICase(e, extension))
                return UTI(type.identifier);
    return UTI("public.data");
}

std::string UTI::displayName() const
{
    std::shared_ptr<const TypeTable> table = knownTypes();
    const KnownType* type = known(*table, identifier_);
    return type ? type->displayName : identifier_;
}

std::vector<std::string> UTI::pathExtensions() const
{
    std::shared_ptr<const TypeTable> table = knownTypes();
    const KnownType* type = known(*table, identifier_);
    return type ? type->extensions : std::vector<std::string>();
}

bool UTI::conformsTo(const UTI& other) const { return reaches(*knownTypes(), identifier_, other.identifier_); }

bool UTI::declare(Declaration declaration)
{
    std::lock_guard<std::mutex> guard(types().lock);
    const TypeTable& current = *types().table;
    if (known(current, declaration.identifier))
        return false;
    for (const std::string& parent : declaration.parents)
        if (!known(current, parent))
            return false;
    auto longer = std::make_shared<TypeTable>(current);
    longer->push_back(std::move(declaration));
    types().table = std::move(longer);
    return true;
}

bool UTI::conformsToAny(const std::vector<UTI>& types) const
{
    return std::any_of(types.begin(), types.end(), [&](const UTI& type) { return conformsTo(type); });
}

std::function<bool(std::string_view)> VFIsPackageWithKnownPackageExtensions(std::set<std::string> additional)
{
    return [additional = std::move(additional)](std::string_view extension) {
        if (extension.empty())
            return false;
        for (const std::string& e : additional)
            if (equalsIgnoringASCIICase(e, extension))
                return true;
        const std::shared_ptr<const TypeTable> table = knownTypes();
        for (const KnownType& type : *table)
            if (reaches(*table, type.identifier, "com.apple.package"))
                for (const std::string& e : type.extensions)
                    if (equalsIgnoringASCIICase(e, extension))
                        return true;
        return false;
    };
}

} // namespace zk::Ravlet
