#pragma once
// Reading and writing named resources by their format: a name ending in
// "json" holds JSON, any other name a property list (XML or binary). The
// bytes come from a resource loader (a plug-in package, PlugInResources) and
// go to a resource writer: for a folder file type a FolderResourceWriter,
// which builds the tree of file wrappers in memory for the caller to save.
//
// Names given to the writer come from scripts and plug-ins, so every
// relative path is checked before it is walked: an absolute path, an empty
// component, "." or ".." is refused, and nothing written can land outside
// the tree (file wrappers hold no links, and saving the tree replaces what
// stood at its place).

#include "Ravlet/API/UniformType.h"
#include "Ravlet/PlugInResources.h"

#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::Ravlet {

// --- Reading

inline constexpr const char* ResourceLoaderTypeErrorDomain = "Ravlet.ResourceLoaderTypeError";
enum ResourceLoaderTypeErrorCode : long { NoLoaderForFileType = 0 };

namespace ResourceLoaderByFileType {

// The two kinds of single-file plug-ins.
const UTI& simplePlugInFileType();
const UTI& compressedSimplePlugInFileType();

// The error of a plug-in file whose type no loader reads: "The file type "X"
// cannot be loaded as an Varo Automation plug-in."
Error noLoaderForFileType(const std::string& fileType);

// The decoded contents of a resource: JSON when the name's extension is
// exactly "json" (a single object or array, no bare fragments), otherwise a
// property list. The loader's and the parser's errors are passed on.
std::optional<zk::Value> load(const PlugInResources& loader, std::string_view name, Error* error);
// The resource as UTF-8 text; none (without an error) when the bytes are
// not UTF-8, none with the loader's error when they cannot be read.
std::optional<std::string> loadString(const PlugInResources& loader, std::string_view name, Error* error);

} // namespace ResourceLoaderByFileType

// --- Writing

inline constexpr const char* FolderResourceWriterErrorDomain = "Ravlet.FolderResourceWriter.Error";
enum FolderResourceWriterErrorCode : long {
    parentRelativePathIsNotAFolder = 0,
    relativePathExists = 1,
    // The path is absolute, empty, or has an empty, "." or ".." component.
    relativePathLeavesFolder = 2,
};

// Builds a folder of file wrappers in memory, one regular file per write.
class FolderResourceWriter {
public:
    explicit FolderResourceWriter(Ref<VFFileWrapper> root) : fileWrapper_(std::move(root)) {}

    // The root folder with everything written so far.
    const Ref<VFFileWrapper>& fileWrapper() const { return fileWrapper_; }

    // A regular file with the bytes at the relative path ("a/b/c.json"),
    // with the folders on the way made as needed. Refused when something is
    // there already, when a folder on the way is a file, or when the path
    // could lead outside the folder.
    [[nodiscard]] bool writeData(Data data, std::string_view relativePath, Error* error);
    // The wrapper at "Resources/<its name>", or with a localisation at
    // "Resources/<localization>.lproj/<its name>".
    [[nodiscard]] bool writeFileWrapper(Ref<VFFileWrapper> wrapper, const std::optional<std::string>& localization,
                                        Error* error);
    // The object encoded by the name's extension (pretty-printed JSON for
    // "json", else an XML property list) and written at the name.
    [[nodiscard]] bool write(const zk::Value& object, std::string_view name, Error* error);

private:
    bool place(Ref<VFFileWrapper> wrapper, std::string_view relativePath, Error* error);

    Ref<VFFileWrapper> fileWrapper_;
};

inline constexpr const char* ResourceWriterTypeErrorDomain = "Ravlet.ResourceWriterTypeError";
enum ResourceWriterTypeErrorCode : long { noWriterForFileType = 0 };

namespace ResourceWriterByFileType {

// A writer over a new empty folder for a folder type; none, with the
// noWriterForFileType error, for any other type (zip archives included).
std::optional<FolderResourceWriter> writer(const UTI& fileType, Error* error);

} // namespace ResourceWriterByFileType

} // namespace zk::Ravlet
