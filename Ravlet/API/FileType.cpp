#include "Ravlet/API/FileType.h"

#include "Ravlet/API/Binding.h"

#include "Platform/Foundation/RunLoop.h"

#include <mutex>

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(FileTypeConstructor, ConstructorObject, nullptr)
RVL_DEFINE_PROXY_CLASS_WITH_CONSTRUCTOR(FileTypeProxy, VFFileTypeDescription, "FileType", FileTypeConstructor)

// --- The providers

namespace {

// Both process-wide settings sit behind this one lock; reads copy them out
// so that no lock is held while a provider runs.
std::mutex& providerLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const DocumentFileTypes>& mainTypes()
{
    static std::shared_ptr<const DocumentFileTypes> types = std::make_shared<DocumentFileTypes>();
    return types;
}

FileTypeConstructor::DocumentFileTypesProvider& provider()
{
    static FileTypeConstructor::DocumentFileTypesProvider current = [] { return DocumentFileTypes::main(); };
    return current;
}

} // namespace

std::shared_ptr<const DocumentFileTypes> DocumentFileTypes::main()
{
    std::lock_guard guard(providerLock());
    return mainTypes();
}

void DocumentFileTypes::setMain(std::shared_ptr<const DocumentFileTypes> types)
{
    std::lock_guard guard(providerLock());
    mainTypes() = types ? std::move(types) : std::make_shared<DocumentFileTypes>();
}

FileTypeConstructor::DocumentFileTypesProvider FileTypeConstructor::documentFileTypes()
{
    std::lock_guard guard(providerLock());
    return provider();
}

void FileTypeConstructor::setDocumentFileTypes(DocumentFileTypesProvider replacement)
{
    std::lock_guard guard(providerLock());
    provider() = std::move(replacement);
}

Ref<VFFileTypeDescription> FileTypeConstructor::fileType(const std::string& identifier)
{
    ZK_ASSERT(RunLoop::isMainThread(), "file types are made on the main thread");
    auto found = identifierToInstance_.find(identifier);
    if (found != identifierToInstance_.end())
        return found->second;
    Ref<VFFileTypeDescription> description = zk::make<VFFileTypeDescription>(identifier);
    identifierToInstance_.emplace(identifier, description);
    return description;
}

std::optional<std::string> FileTypeProxy::scriptDescription() const
{
    Ref<zk::Object> t = targetObject();
    return t ? static_cast<const VFFileTypeDescription&>(*t).fileType() : std::string();
}

// --- Bindings

namespace {

const ScriptClass& fileTypeClass() { return FileTypeProxy::classInfo(); }

JSValueRef fileTypeResult(Runtime& r, JSContextRef c, const Ref<VFFileTypeDescription>& type)
{
    return result(r, c, NativeValue(Ref<zk::Object>(type)));
}

// The readable or writable list of the current provider, each entry through
// the constructor's cache; empty when the receiver is no FileType constructor.
ClassMembers::Call documentTypes(std::vector<UTI> DocumentFileTypes::*list)
{
    return [list](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
        ValueArray out;
        auto* constructor = dynamic_cast<FileTypeConstructor*>(&receiver);
        FileTypeConstructor::DocumentFileTypesProvider provider = FileTypeConstructor::documentFileTypes();
        std::shared_ptr<const DocumentFileTypes> types = provider ? provider() : nullptr;
        if (constructor && types)
            for (const UTI& type : (*types).*list)
                out.push_back(NativeValue(Ref<zk::Object>(constructor->fileType(type.identifier()))));
        return result(r, c, NativeValue(std::move(out)));
    };
}

} // namespace

ClassMembers fileTypeConstructorMembers()
{
    Table table("FileTypeConstructor", FileTypeConstructor::classInfo());
    table.function("constructInstance", {{"identifier", valueType("String")}}, classType(fileTypeClass()),
                   [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                       std::string identifier =
                           string(r, c, argument(a, 0, c), constructorContext(r, fileTypeClass(), "identifier", 0));
                       return fileTypeResult(r, c, static_cast<FileTypeConstructor&>(receiver).fileType(identifier));
                   });
    // Accessor functions: the object model makes each a read-only property
    // named after the prefix.
    table.function("get_readableTypes", {}, Runtime::getArrayTypeInfo(fileTypeClass()),
                   documentTypes(&DocumentFileTypes::readableTypes));
    table.function("get_writableTypes", {}, Runtime::getArrayTypeInfo(fileTypeClass()),
                   documentTypes(&DocumentFileTypes::writableTypes));
    static const std::pair<const char*, const char*> named[] = {
        {"image", "public.image"},
        {"jpeg", "public.jpeg"},
        {"tiff", "public.tiff"},
        {"gif", "com.compuserve.gif"},
        {"png", "public.png"},
        {"plainText", "public.plain-text"},
        {"json", "public.json"},
        {"propertyList", "com.apple.property-list"},
        {"xmlPropertyList", "com.apple.xml-property-list"},
        {"binaryPropertyList", "com.apple.binary-property-list"},
        {"pdf", "com.adobe.pdf"},
        {"rtf", "public.rtf"},
        {"rtfd", "com.apple.rtfd"},
    };
    for (const auto& [name, identifier] : named)
        table.property(name, classType(fileTypeClass()),
                       [identifier = identifier](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                           return fileTypeResult(r, c, static_cast<FileTypeConstructor&>(receiver).fileType(identifier));
                       });
    return table.build();
}

ClassMembers fileTypeMembers()
{
    return Table("VFFileTypeDescription", fileTypeClass())
        .property("identifier", valueType("String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object& receiver) {
                      return result(c, targetOf<VFFileTypeDescription>(receiver).fileType());
                  })
        .property("displayName", valueType("String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object& receiver) {
                      return result(c, targetOf<VFFileTypeDescription>(receiver).displayName());
                  })
        .property("pathExtensions", valueType("Array"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ValueArray out;
                      for (const std::string& extension : targetOf<VFFileTypeDescription>(receiver).pathExtensions())
                          out.push_back(NativeValue(extension));
                      return result(r, c, NativeValue(std::move(out)));
                  })
        .function("conformsTo", {{"fileType", classType(fileTypeClass())}}, valueType("Boolean"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      Ref<VFFileTypeDescription> other =
                          target<VFFileTypeDescription>(r, c, argument(a, 0, c), fileTypeClass(),
                                                        argumentContext(r, fileTypeClass(), "conformsTo", "fileType", 0));
                      return result(c, targetOf<VFFileTypeDescription>(receiver).uti().conformsTo(other->uti()));
                  })
        .build();
}

} // namespace zk::Ravlet
