#include "Ravlet/API/DataWrapper.h"

#include "Ravlet/API/Binding.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Unicode.h"

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(DataConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(DataWrapper, DirectObject, "Data", DataConstructor)

Ref<DataWrapper> DataWrapper::make(Runtime& runtime, zk::Data value)
{
    Ref<DataWrapper> d = runtime.makeInstance<DataWrapper>();
    d->value = std::move(value);
    return d;
}

namespace {

const ScriptClass& dataClass() { return DataWrapper::classInfo(); }

const zk::Data& bytesOf(Ravlet::Object& receiver) { return self<DataWrapper>(receiver).value; }

// A class function from one String argument to new bytes.
ClassMembers::Call fromText(const char* member, std::optional<zk::Data> (*convert)(const std::string&))
{
    return [member, convert](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
        std::string text = string(r, c, argument(a, 0, c), argumentContext(r, dataClass(), member, "string", 0));
        std::optional<zk::Data> bytes = convert(text);
        if (!bytes)
            throw r.error(Runtime::ErrorKind::generic, "Unable to convert string to data.");
        return DataWrapper::make(r, std::move(*bytes))->js();
    };
}

} // namespace

ClassMembers dataConstructorMembers()
{
    return Table("DataConstructor", DataConstructor::classInfo())
        .function("fromString", {{"string", valueType("String")}}, classType(dataClass()),
                  fromText("fromString",
                           [](const std::string& s) { return std::optional<zk::Data>(zk::Data(s.begin(), s.end())); }))
        .function("fromBase64", {{"string", valueType("String")}}, classType(dataClass()),
                  fromText("fromBase64", [](const std::string& s) { return base64DecodedData(s); }))
        .build();
}

ClassMembers dataMembers()
{
    return Table("DataWrapper", dataClass())
        .property("length", valueType("Number"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<DataWrapper>(receiver), dataClass(), "length");
                      return result(c, double(bytesOf(receiver).size()));
                  })
        .function("toString", {}, valueType("String"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      const zk::Data& bytes = bytesOf(receiver);
                      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                      if (!isValidUTF8(text))
                          throw r.error(Runtime::ErrorKind::generic, "Unable to convert data to string.");
                      return result(c, std::string(text));
                  })
        .function("toBase64", {}, valueType("String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      return result(c, base64EncodedString(bytesOf(receiver)));
                  })
        .property("toObject", valueType("Object", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<DataWrapper>(receiver), dataClass(), "toObject");
                      return result(r, c, NativeValue(bytesOf(receiver)));
                  })
        .build();
}

} // namespace zk::Ravlet
