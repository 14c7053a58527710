#include "Ravlet/API/FileWrapper.h"

#include "Ravlet/API/Binding.h"
#include "Ravlet/API/DataWrapper.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_ENUMERATION(FileWrapper_Type_GeneratedWrapper, "FileWrapper.Type")

const EnumCases& FileWrapper_Type_GeneratedWrapper::cases()
{
    static const EnumCases cases{{{0, "File"}, {1, "Directory"}, {2, "Link"}}};
    return cases;
}

RVL_DEFINE_SCRIPT_CLASS(FileWrapperConstructor, ConstructorObject, nullptr)
RVL_DEFINE_PROXY_CLASS_WITH_CONSTRUCTOR(FileWrapperProxy, ScriptFileWrapper, "FileWrapper", FileWrapperConstructor)

// --- The native side

FileWrapperType ScriptFileWrapper::type() const
{
    return wrapper_->isDirectory() ? FileWrapperType::directory : FileWrapperType::file;
}

std::vector<Ref<ScriptFileWrapper>> ScriptFileWrapper::children() const
{
    std::vector<Ref<ScriptFileWrapper>> out;
    if (!wrapper_->isDirectory())
        return out;
    std::map<const VFFileWrapper*, Ref<ScriptFileWrapper>> kept;
    for (const auto& [name, member] : wrapper_->fileWrappers()) {
        auto found = children_.find(member.get());
        Ref<ScriptFileWrapper> child = found != children_.end() ? found->second : make<ScriptFileWrapper>(member);
        kept[member.get()] = child;
        out.push_back(child);
    }
    children_ = std::move(kept);
    return out;
}

std::optional<std::string> ScriptFileWrapper::filenameForChild(const ScriptFileWrapper& child) const
{
    if (!wrapper_->isDirectory())
        return std::nullopt;
    for (const auto& [name, member] : wrapper_->fileWrappers())
        if (member == child.wrapper_)
            return name;
    return std::nullopt;
}

std::string ScriptFileWrapper::scriptDescription() const
{
    if (wrapper_->isDirectory())
        return "directory, " + std::to_string(wrapper_->fileWrappers().size()) + " children";
    return "file, " + std::to_string(wrapper_->regularFileContents().size()) + " bytes";
}

std::optional<Data> ScriptFileWrapper::data(std::string_view childName, Error* error) const
{
    auto wrongFormat = [&](const std::string& reason) -> std::optional<Data> {
        fail(error, FileWrapperErrorDomain, 0, reason);
        return std::nullopt;
    };
    if (!wrapper_->isDirectory())
        return wrongFormat("File wrapper is not a directory.");
    const std::string quoted = "\"" + std::string(childName) + "\"";
    VFFileWrapper* child = wrapper_->fileWrapperNamed(childName);
    if (!child)
        return wrongFormat("No child file wrapper found with the name " + quoted + ".");
    if (!child->isRegularFile())
        return wrongFormat("The child file wrapper " + quoted + " is not a regular file.");
    if (child->regularFileContents().empty())
        return wrongFormat("The child file wrapper " + quoted + " has no data.");
    return child->regularFileContents();
}

std::optional<std::string> FileWrapperProxy::scriptDescription() const
{
    Ref<zk::Object> t = targetObject();
    return t ? static_cast<const ScriptFileWrapper&>(*t).scriptDescription() : std::string();
}

// --- Bindings

namespace {

const ScriptClass& wrapperClass() { return FileWrapperProxy::classInfo(); }

JSValueRef wrapperResult(Runtime& r, JSContextRef c, const Ref<ScriptFileWrapper>& wrapper)
{
    return result(r, c, wrapper ? NativeValue(Ref<zk::Object>(wrapper)) : NativeValue());
}

JSValueRef optionalTextValue(JSContextRef c, const std::optional<std::string>& text)
{
    return text ? result(c, *text) : JSValueMakeNull(c);
}

// The names are read without the target check (a wrapper is always valid);
// an empty name reads as null.
ClassMembers::Getter nameGetter(const std::string& (VFFileWrapper::*read)() const)
{
    return [read](Runtime&, JSContextRef c, Ravlet::Object& receiver) {
        const std::string& name = (targetOf<ScriptFileWrapper>(receiver).wrapper().get()->*read)();
        return optionalTextValue(c, name.empty() ? std::nullopt : std::optional<std::string>(name));
    };
}

} // namespace

ClassMembers fileWrapperConstructorMembers()
{
    return Table("FileWrapperConstructor", FileWrapperConstructor::classInfo())
        .function("withContents", {{"name", valueType("String", true)}, {"contents", classType(DataWrapper::classInfo(), true)}},
                  classType(wrapperClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      JSValueRef nameValue = argument(a, 0, c), contentsValue = argument(a, 1, c);
                      std::optional<std::string> name;
                      if (!isAbsent(c, nameValue))
                          name = string(r, c, nameValue, argumentContext(r, wrapperClass(), "withContents", "name", 0));
                      const DataWrapper* contents = nullptr;
                      if (!isAbsent(c, contentsValue))
                          contents = &instance<DataWrapper>(
                              r, c, contentsValue, argumentContext(r, wrapperClass(), "withContents", "contents", 1));
                      if (!name)
                          throw r.error(Runtime::ErrorKind::generic, "No name specified.");
                      if (!contents)
                          throw r.error(Runtime::ErrorKind::generic, "No contents.");
                      return wrapperResult(r, c, make<ScriptFileWrapper>(VFFileWrapper::regularFile(contents->value, *name)));
                  })
        .build();
}

ClassMembers fileWrapperMembers()
{
    return Table("FileWrapper", wrapperClass())
        .property("type", classType(FileWrapper_Type_GeneratedWrapper::classInfo()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ScriptFileWrapper& wrapper = targetOf<ScriptFileWrapper>(receiver);
                      ensureValidTarget(r, &wrapper, wrapperClass(), "type");
                      return enumerationValue(r, c, FileWrapper_Type_GeneratedWrapper::classInfo(), int64_t(wrapper.type()));
                  })
        .property("preferredFilename", valueType("String", true), nameGetter(&VFFileWrapper::preferredFilename),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, JSValueRef value) {
                      ErrorContext context = setterContext(r, wrapperClass(), "preferredFilename");
                      r.requireNonNull(value, c, context);
                      targetOf<ScriptFileWrapper>(receiver).wrapper()->setPreferredFilename(string(r, c, value, context));
                  })
        .property("filename", valueType("String", true), nameGetter(&VFFileWrapper::filename),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, JSValueRef value) {
                      ErrorContext context = setterContext(r, wrapperClass(), "filename");
                      r.requireNonNull(value, c, context);
                      string(r, c, value, context);
                      // A wrapper's name in its folder is the folder's key:
                      // renaming it in place would leave the folder keyed
                      // under the old name.
                      throw r.error(Runtime::ErrorKind::generic,
                                    "The file name of a file wrapper is given by its folder; set preferredFilename instead.");
                  })
        .property("children", Runtime::getArrayTypeInfo(wrapperClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ScriptFileWrapper& wrapper = targetOf<ScriptFileWrapper>(receiver);
                      ensureValidTarget(r, &wrapper, wrapperClass(), "children");
                      ValueArray out;
                      for (const Ref<ScriptFileWrapper>& child : wrapper.children())
                          out.push_back(NativeValue(Ref<zk::Object>(child)));
                      return result(r, c, NativeValue(std::move(out)));
                  })
        .function("filenameForChild", {{"child", classType(wrapperClass())}}, valueType("String", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      Ref<ScriptFileWrapper> child = target<ScriptFileWrapper>(
                          r, c, argument(a, 0, c), wrapperClass(), argumentContext(r, wrapperClass(), "filenameForChild", "child", 0));
                      return optionalTextValue(c, targetOf<ScriptFileWrapper>(receiver).filenameForChild(*child));
                  })
        .property("contents", classType(DataWrapper::classInfo(), true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) -> JSValueRef {
                      ScriptFileWrapper& wrapper = targetOf<ScriptFileWrapper>(receiver);
                      ensureValidTarget(r, &wrapper, wrapperClass(), "contents");
                      if (!wrapper.wrapper()->isRegularFile())
                          return JSValueMakeNull(c);
                      return DataWrapper::make(r, wrapper.wrapper()->regularFileContents())->js();
                  })
        .property("destination", valueType("URL", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &targetOf<ScriptFileWrapper>(receiver), wrapperClass(), "destination");
                      return JSValueMakeNull(c); // platform wrappers hold no links
                  })
        .build();
}

ClassMembers fileWrapperTypeConstructorMembers()
{
    return enumerationConstructorMembers("_FileWrapper_Type_GeneratedWrapperConstructor",
                                         FileWrapper_Type_GeneratedWrapperConstructor::classInfo(),
                                         FileWrapper_Type_GeneratedWrapper::classInfo(),
                                         FileWrapper_Type_GeneratedWrapper::cases());
}

ClassMembers fileWrapperTypeMembers()
{
    return Table("_FileWrapper_Type_GeneratedWrapper", FileWrapper_Type_GeneratedWrapper::classInfo()).build();
}

} // namespace zk::Ravlet
