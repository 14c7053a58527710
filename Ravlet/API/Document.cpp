#include "Ravlet/API/Document.h"

#include "Ravlet/API/Binding.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(NSDocumentProxyConstructor, ConstructorObject, nullptr)
RVL_DEFINE_PROXY_CLASS_WITH_CONSTRUCTOR(NSDocumentProxy, ScriptDocument, "Document", NSDocumentProxyConstructor)

namespace {

const char* const closedReason = "Document has been closed";

std::shared_ptr<ScriptDocumentController>& controller()
{
    static std::shared_ptr<ScriptDocumentController> c;
    return c;
}

const ScriptClass& documentClass() { return NSDocumentProxy::classInfo(); }

// The receiver's document, checked: functions fail with the reason itself,
// properties with the target-check message that carries it.
ScriptDocument& checked(Runtime& r, Ravlet::Object& receiver, const char* member, bool isProperty)
{
    ScriptDocument& document = targetOf<ScriptDocument>(receiver);
    if (isProperty)
        ensureValidTarget(r, &document, documentClass(), member);
    else if (!document.isOpen())
        throw r.error(Runtime::ErrorKind::generic, closedReason);
    return document;
}

JSValueRef optionalText(JSContextRef c, const std::optional<std::string>& text)
{
    return text ? result(c, *text) : JSValueMakeNull(c);
}

// Calls a script function with the global object as this; what it throws
// is handed to `failed`.
void callBack(Runtime& r, const Ref<Function>& function, const std::vector<NativeValue>& arguments,
              const std::function<void(const ErrorResultValue&)>& failed)
{
    try {
        function->invoke(r, nullptr, arguments);
    } catch (const ErrorResultValue& error) {
        if (failed)
            failed(error);
    }
}

ClassMembers::Call makeNew(const char* member, bool display)
{
    return [member, display](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
        Ref<Function> resultFunction =
            functionValue(r, c, argument(a, 0, c), false, argumentContext(r, documentClass(), member, "resultFunction", 0));
        Error error;
        Ref<ScriptDocument> document;
        if (controller())
            document = controller()->makeDocumentForScripting(display, &error);
        else
            fail(&error, "Ravlet.Document", 1, "This application cannot make documents for scripts.");
        NativeValue argument = document ? NativeValue(Ref<zk::Object>(document))
                                        : NativeValue(Ref<zk::Object>(r.error(error).scriptValue()));
        // An error of the function is the script's own: it is reported, and
        // the making of the document stands.
        callBack(r, resultFunction, {argument}, [&](const ErrorResultValue& failure) {
            r.report(failure, [] { return std::string("Error in the function given to Document.makeNew"); });
        });
        return JSValueMakeUndefined(c);
    };
}

} // namespace

Validity ScriptDocument::currentValidity(Runtime&) const
{
    if (!isOpen())
        return Validity::invalid(closedReason);
    return Validity::compatible({Ref<zk::Object>(const_cast<ScriptDocument*>(this))});
}

void setScriptDocumentController(std::shared_ptr<ScriptDocumentController> c) { controller() = std::move(c); }

ClassMembers documentConstructorMembers()
{
    return Table("NSDocumentProxyConstructor", NSDocumentProxyConstructor::classInfo())
        .function("makeNew", {{"resultFunction", valueType("Function")}}, Runtime::getVoidTypeInfo(),
                  makeNew("makeNew", false))
        .function("makeNewAndShow", {{"resultFunction", valueType("Function")}}, Runtime::getVoidTypeInfo(),
                  makeNew("makeNewAndShow", true))
        .build();
}

ClassMembers documentMembers()
{
    auto voidType = Runtime::getVoidTypeInfo();
    return Table("NSDocument", documentClass())
        .property("name", valueType("String", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return optionalText(c, checked(r, receiver, "name", true).displayName());
                  })
        .function("close", {{"didCancel", valueType("Function", true)}}, voidType,
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ScriptDocument& document = checked(r, receiver, "close", false);
                      Ref<Function> didCancel = functionValue(r, c, argument(a, 0, c), true,
                                                              argumentContext(r, documentClass(), "close", "didCancel", 0));
                      if (!document.knowsItsScriptingEnvironment())
                          throw r.error(Runtime::ErrorKind::generic, "Cannot determine environment owner for Document");
                      if (document.scriptingRuntimeIfConfigured() != &r) {
                          document.close();
                          return JSValueMakeUndefined(c);
                      }
                      // The document's own script is running: the close
                      // waits for the runtime to be idle, then asks.
                      if (!document.canAskToClose())
                          throw r.error(Runtime::ErrorKind::generic, "Cannot close a Document that is invoking a script");
                      Weak<ScriptDocument> weakDocument(&document);
                      r.whenReadyToClose([weakDocument, didCancel](Runtime& runtime) {
                          Ref<ScriptDocument> waiting = weakDocument.lock();
                          if (!waiting)
                              return;
                          Weak<Runtime> weakRuntime(&runtime);
                          waiting->canCloseDocument([weakDocument, weakRuntime, didCancel](bool mayClose) {
                              Ref<ScriptDocument> asked = weakDocument.lock();
                              if (mayClose) {
                                  if (asked)
                                      asked->close();
                                  return;
                              }
                              Ref<Runtime> runtime = weakRuntime.lock();
                              if (didCancel && asked && runtime && runtime->isValid())
                                  callBack(*runtime, didCancel, {NativeValue(Ref<zk::Object>(asked))}, {});
                          });
                      });
                      return JSValueMakeUndefined(c);
                  })
        .function("save", {}, voidType,
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      checked(r, receiver, "save", false).save();
                      return JSValueMakeUndefined(c);
                  })
        .property("writableTypes", valueType("Array"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ValueArray types;
                      for (const std::string& type : checked(r, receiver, "writableTypes", true).writableTypesForExport())
                          types.push_back(NativeValue(type));
                      return result(r, c, NativeValue(std::move(types)));
                  })
        .property("fileType", valueType("String", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return optionalText(c, checked(r, receiver, "fileType", true).fileType());
                  })
        .function("fileWrapper", {{"type", valueType("String", true)}}, classType(FileWrapperProxy::classInfo()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ScriptDocument& document = checked(r, receiver, "fileWrapper", false);
                      JSValueRef typeValue = argument(a, 0, c);
                      std::optional<std::string> type;
                      if (!isAbsent(c, typeValue))
                          type = string(r, c, typeValue,
                                        argumentContext(r, documentClass(), "fileWrapper", "requestedType", 0));
                      if (!type)
                          type = document.fileType();
                      if (!type)
                          throw r.error(Runtime::ErrorKind::generic, "No file type specified");
                      Error error;
                      Ref<VFFileWrapper> wrapper = document.scriptingFileWrapperOfType(*type, &error);
                      if (!wrapper)
                          throw r.error(error);
                      return result(r, c, NativeValue(Ref<zk::Object>(make<ScriptFileWrapper>(wrapper))));
                  })
        .property("canUndo", valueType("Boolean"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      UndoManager* undo = checked(r, receiver, "canUndo", true).undoManager();
                      return result(c, undo && undo->canUndo());
                  })
        .property("canRedo", valueType("Boolean"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      UndoManager* undo = checked(r, receiver, "canRedo", true).undoManager();
                      return result(c, undo && undo->canRedo());
                  })
        .function("undo", {}, voidType,
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      UndoManager* undo = checked(r, receiver, "undo", false).undoManager();
                      if (!undo || !undo->canUndo())
                          throw r.error(Runtime::ErrorKind::generic, "There are no undoable actions.");
                      undo->undo();
                      return JSValueMakeUndefined(c);
                  })
        .function("redo", {}, voidType,
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      UndoManager* undo = checked(r, receiver, "redo", false).undoManager();
                      if (!undo || !undo->canRedo())
                          throw r.error(Runtime::ErrorKind::generic, "There are no redoable actions.");
                      undo->redo();
                      return JSValueMakeUndefined(c);
                  })
        .function("show", {{"resultFunction", valueType("Function", true)}}, voidType,
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ScriptDocument& document = checked(r, receiver, "show", false);
                      Ref<Function> done = functionValue(r, c, argument(a, 0, c), true,
                                                         argumentContext(r, documentClass(), "show", "resultFunction", 0));
                      document.showWindows();
                      if (done)
                          callBack(r, done, {}, {});
                      return JSValueMakeUndefined(c);
                  })
        .build();
}

} // namespace zk::Ravlet
