#pragma once
// The script class FileWrapper: a file or folder held in memory (the
// platform's VFFileWrapper), shown to scripts through ScriptFileWrapper so
// that one wrapper keeps one script object. Scripts make regular files from
// a name and a Data and read a wrapper's kind, names, members and bytes;
// documents hand their contents to scripts as one.

#include "Ravlet/API/Enumeration.h"

#include "Platform/Foundation/VFFileWrapper.h"

#include <map>

namespace zk::Ravlet {

// The kind of a wrapper as scripts see it ("FileWrapper.Type").
enum class FileWrapperType : int64_t { file = 0, directory = 1, link = 2 };

class ScriptFileWrapper : public zk::Object, public NativeClassProvider, public AlwaysValid {
    RVL_NATIVE_CLASS(ScriptFileWrapper, nullptr)
public:
    explicit ScriptFileWrapper(Ref<VFFileWrapper> wrapper) : wrapper_(std::move(wrapper)) {}

    const Ref<VFFileWrapper>& wrapper() const { return wrapper_; }
    // Platform wrappers are regular files or folders; links never occur.
    FileWrapperType type() const;
    // The members of a folder, each as the same object at every call while
    // it stays a member; empty for a regular file.
    std::vector<Ref<ScriptFileWrapper>> children() const;
    // The name a member is stored under in this folder, or none.
    std::optional<std::string> filenameForChild(const ScriptFileWrapper& child) const;
    // "directory, N children" or "file, N bytes".
    std::string scriptDescription() const;

    // The bytes of the member of that name. Fails (with the reason) for a
    // wrapper that is no folder, a missing member, a member that is no
    // regular file, or one without bytes.
    std::optional<Data> data(std::string_view childName, Error* error) const;

private:
    Ref<VFFileWrapper> wrapper_;
    mutable std::map<const VFFileWrapper*, Ref<ScriptFileWrapper>> children_;
};

inline constexpr const char* FileWrapperErrorDomain = "Ravlet.NSFileWrapper.Error";

RVL_ENUMERATION(FileWrapper_Type_GeneratedWrapper)

class FileWrapperConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(FileWrapperConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class FileWrapperProxy : public ProxyObject<ScriptFileWrapper> {
    RVL_SCRIPT_CLASS(FileWrapperProxy)
public:
    using ProxyObject::ProxyObject;
    std::optional<std::string> scriptDescription() const override;
};

ClassMembers fileWrapperConstructorMembers();
ClassMembers fileWrapperMembers();
ClassMembers fileWrapperTypeConstructorMembers();
ClassMembers fileWrapperTypeMembers();

} // namespace zk::Ravlet
