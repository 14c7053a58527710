#include "Ravlet/API/ResourceByFileType.h"

#include "Ravlet/API/URLText.h"
#include "Ravlet/JSONText.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Unicode.h"

#include <vector>

namespace zk::Ravlet {

namespace {

constexpr const char* ResourceFormatErrorDomain = "Ravlet.ResourceFormat";

// The text after the last dot of the last component; empty without one.
std::string_view pathExtension(std::string_view name)
{
    size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : last.substr(dot + 1);
}

// The components of a relative path that stays inside its folder, or none.
std::optional<std::vector<std::string>> insideComponents(std::string_view path)
{
    std::vector<std::string> components;
    if (path.empty() || path.front() == '/')
        return std::nullopt;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string_view component = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (component.empty() || component == "." || component == ".." ||
            component.find('\0') != std::string_view::npos)
            return std::nullopt;
        components.emplace_back(component);
        if (slash == std::string_view::npos)
            return components;
        start = slash + 1;
    }
}

} // namespace

// --- Reading

const UTI& ResourceLoaderByFileType::simplePlugInFileType()
{
    static const UTI type("com.varoworks.frameworks.ravlet.simple-plugin");
    return type;
}

const UTI& ResourceLoaderByFileType::compressedSimplePlugInFileType()
{
    static const UTI type("com.varoworks.frameworks.ravlet.compressed-simple-plugin");
    return type;
}

Error ResourceLoaderByFileType::noLoaderForFileType(const std::string& fileType)
{
    return Error(ResourceLoaderTypeErrorDomain, NoLoaderForFileType,
                 "The file type \"" + fileType + "\" cannot be loaded as an Varo Automation plug-in.");
}

std::optional<zk::Value> ResourceLoaderByFileType::load(const PlugInResources& loader, std::string_view name,
                                                        Error* error)
{
    std::optional<std::string> bytes = loader.data(name, plugInMaximumResourceSize, error);
    if (!bytes)
        return std::nullopt;
    if (pathExtension(name) == "json") {
        std::string reason;
        std::optional<zk::Value> value = parseJSON(*bytes, &reason);
        // Only a container at the top: a bare string or number is no
        // resource.
        if (value && !value->isDictionary() && !value->isArray()) {
            value.reset();
            reason = "JSON text did not start with array or object.";
        }
        if (!value)
            fail(error, ResourceFormatErrorDomain, 1, "The resource \"" + std::string(name) + "\" is not JSON: " + reason);
        return value;
    }
    return propertyListFromData(Data(bytes->begin(), bytes->end()), error);
}

std::optional<std::string> ResourceLoaderByFileType::loadString(const PlugInResources& loader, std::string_view name,
                                                                Error* error)
{
    std::optional<std::string> bytes = loader.data(name, plugInMaximumResourceSize, error);
    if (!bytes || !isValidUTF8(*bytes))
        return std::nullopt;
    return bytes;
}

// --- Writing

bool FolderResourceWriter::place(Ref<VFFileWrapper> wrapper, std::string_view relativePath, Error* error)
{
    const std::string path(relativePath);
    std::optional<std::vector<std::string>> components = insideComponents(relativePath);
    if (!components)
        return fail(error, FolderResourceWriterErrorDomain, relativePathLeavesFolder,
                    "The relative path \"" + path + "\" leads outside the folder.");
    VFFileWrapper* folder = fileWrapper_.get();
    std::string walked;
    for (size_t i = 0; i + 1 < components->size(); ++i) {
        const std::string& component = (*components)[i];
        walked += walked.empty() ? component : "/" + component;
        VFFileWrapper* child = folder->fileWrapperNamed(component);
        if (child && !child->isDirectory())
            return fail(error, FolderResourceWriterErrorDomain, parentRelativePathIsNotAFolder,
                        "The path \"" + walked + "\" is not a folder.");
        if (!child) {
            Ref<VFFileWrapper> made = VFFileWrapper::directory(component);
            folder->addFileWrapper(made);
            child = made.get();
        }
        folder = child;
    }
    const std::string& name = components->back();
    if (folder->fileWrapperNamed(name))
        return fail(error, FolderResourceWriterErrorDomain, relativePathExists,
                    "Something already exists at \"" + path + "\".");
    wrapper->setPreferredFilename(name);
    if (folder->addFileWrapper(std::move(wrapper)) != name)
        return fail(error, FolderResourceWriterErrorDomain, relativePathLeavesFolder,
                    "The name \"" + name + "\" cannot be stored in a folder.");
    return true;
}

bool FolderResourceWriter::writeData(Data data, std::string_view relativePath, Error* error)
{
    return place(VFFileWrapper::regularFile(std::move(data)), relativePath, error);
}

bool FolderResourceWriter::writeFileWrapper(Ref<VFFileWrapper> wrapper, const std::optional<std::string>& localization,
                                            Error* error)
{
    std::string name = wrapper->preferredFilename().empty() ? wrapper->filename() : wrapper->preferredFilename();
    std::string path = localization ? "Resources/" + *localization + ".lproj/" + name : "Resources/" + name;
    return place(std::move(wrapper), path, error);
}

bool FolderResourceWriter::write(const zk::Value& object, std::string_view name, Error* error)
{
    if (pathExtension(name) == "json") {
        std::optional<std::string> text = jsonText(object, true);
        if (!text)
            return fail(error, ResourceFormatErrorDomain, 2, "The object cannot be written as JSON.");
        return writeData(Data(text->begin(), text->end()), name, error);
    }
    std::optional<Data> bytes = xmlPropertyListData(object, error);
    if (!bytes)
        return false;
    return writeData(std::move(*bytes), name, error);
}

std::optional<FolderResourceWriter> ResourceWriterByFileType::writer(const UTI& fileType, Error* error)
{
    // A zip archive is a file, not a folder: it has no writer.
    if (!fileType.conformsTo(UTI::zip()) && fileType.conformsTo(UTI::directory()))
        return FolderResourceWriter(VFFileWrapper::directory());
    fail(error, ResourceWriterTypeErrorDomain, noWriterForFileType,
         "No resource writer for the file type \"" + fileType.identifier() + "\".");
    return std::nullopt;
}

} // namespace zk::Ravlet
