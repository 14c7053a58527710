#pragma once
// The script class FileType: one kind of file per type identifier, with its
// display name, extensions and conformance. Every FileType a script can get
// comes from its context's FileType constructor, which keeps one native
// description per identifier for the life of the context.
//
// The host's readable and writable document types come from the process's
// document file types provider (FileTypeConstructor::documentFileTypes),
// read anew at every use so that a replacement takes effect at once.

#include "Ravlet/API/UniformType.h"
#include "Ravlet/Runtime/Runtime.h"

#include <functional>
#include <map>
#include <memory>

namespace zk::Ravlet {

// The native description of a file type; always valid for scripts.
class VFFileTypeDescription : public zk::Object, public NativeClassProvider, public AlwaysValid {
    RVL_NATIVE_CLASS(VFFileTypeDescription, nullptr)
public:
    explicit VFFileTypeDescription(std::string fileType) : type_(std::move(fileType)) {}

    const std::string& fileType() const { return type_.identifier(); }
    std::string displayName() const { return type_.displayName(); }
    std::vector<std::string> pathExtensions() const { return type_.pathExtensions(); }
    const UTI& uti() const { return type_; }

private:
    UTI type_;
};

// The document types the host application opens and saves, in its order.
struct DocumentFileTypes {
    std::vector<UTI> readableTypes;
    std::vector<UTI> writableTypes;

    // The host's shared lists; empty until the host sets them.
    static std::shared_ptr<const DocumentFileTypes> main();
    static void setMain(std::shared_ptr<const DocumentFileTypes> types);
};

class FileTypeConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(FileTypeConstructor)
public:
    using ConstructorObject::ConstructorObject;

    using DocumentFileTypesProvider = std::function<std::shared_ptr<const DocumentFileTypes>()>;
    // Where readableTypes and writableTypes come from, for every runtime of
    // the process; answers DocumentFileTypes::main() until replaced.
    static DocumentFileTypesProvider documentFileTypes();
    static void setDocumentFileTypes(DocumentFileTypesProvider provider);

    // The one description of this context for the identifier (case-sensitive).
    Ref<VFFileTypeDescription> fileType(const std::string& identifier);

private:
    std::map<std::string, Ref<VFFileTypeDescription>, std::less<>> identifierToInstance_;
};

class FileTypeProxy : public ProxyObject<VFFileTypeDescription> {
    RVL_SCRIPT_CLASS(FileTypeProxy)
public:
    using ProxyObject::ProxyObject;
    // The identifier, so that the object's text shows it.
    std::optional<std::string> scriptDescription() const override;
};

ClassMembers fileTypeConstructorMembers();
ClassMembers fileTypeMembers();

} // namespace zk::Ravlet
