// Runtimes whose global object is a native object, and the class
// description look-ups of the runtime.
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet::test {

namespace {

using F = ClassMembers::Function;

class Document : public zk::Object, public NativeClassProvider {
    RVL_NATIVE_CLASS(Document, nullptr)
public:
    std::string title = "Plan";
    bool closed = false;
};

class Workbook : public Document {
    RVL_NATIVE_CLASS(Workbook, &Document::nativeClassInfo())
};

class Unregistered : public zk::Object {};

class DocumentProxy : public ProxyObject<Document> {
    RVL_SCRIPT_CLASS(DocumentProxy)
public:
    DocumentProxy(Ref<Document> target, Runtime& runtime, JSObjectRef object)
        : ProxyObject(std::move(target), runtime, object)
    {
    }
};
RVL_DEFINE_PROXY_CLASS(DocumentProxy, Document, "Document")

Runtime::Configuration documentConfiguration()
{
    ClassMembers members(
        &DocumentProxy::classInfo(), std::nullopt,
        {F{.name = "title", .invoke = [](Runtime& r, JSContextRef ctx, Ravlet::Object& self, const std::vector<JSValueRef>&) {
               return r.convertNativeToJSValue(NativeValue(static_cast<DocumentProxy&>(self).target()->title), ctx);
           }}});
    Runtime::Configuration c({Module("Test", "", "", {members})});
    c.setSkipConsistencyReport(true);
    c.add(DocumentProxy::classInfo(), {}, [](Runtime& r, Ravlet::Object& o) {
        if (static_cast<DocumentProxy&>(o).target()->closed)
            throw r.error(Runtime::ErrorKind::generic, "the document is closed");
    });
    return c;
}

// Makes a runtime over a global object and invalidates it at the end.
struct GlobalRuntime {
    explicit GlobalRuntime(Ref<zk::Object> global) : runtime(Runtime::create(documentConfiguration(), std::move(global), "G")) {}
    ~GlobalRuntime() { runtime->invalidate(); }
    std::string eval(std::string_view source)
    {
        try {
            return runtime->evaluateScript(source)->toString();
        } catch (const ErrorResultValue& e) {
            return e.description();
        }
    }
    Ref<Runtime> runtime;
};

} // namespace

TEST(GlobalObjectTest, NativeGlobalShowsItsClassMembersAndKeepsTheBuiltIns)
{
    Ref<Workbook> book = make<Workbook>();
    Weak<Workbook> weakBook(book.get());
    {
        GlobalRuntime g(book);
        Runtime& runtime = *g.runtime;
        // A subclass without a proxy class of its own gets its superclass's.
        auto* proxy = dynamic_cast<DocumentProxy*>(runtime.globalObject().get());
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->target().get(), book.get());
        EXPECT_EQ(runtime.globalObject()->jsObject(), JSContextGetGlobalObject(runtime.jsContext()));
        EXPECT_TRUE(runtime.finishedInitializing());

        // Members through the spliced prototype, as bare calls and on globalThis.
        EXPECT_EQ(g.eval("title() + '/' + globalThis.title()"), "Plan/Plan");
        EXPECT_EQ(g.eval("globalThis instanceof Document"), "true");
        // The engine's own global prototype members and constructors remain.
        EXPECT_EQ(g.eval("[globalThis.hasOwnProperty('Array'), typeof Promise, typeof Document.prototype.title, [1, 2].length].join()"),
                  "true,function,function,2");
        EXPECT_EQ(runtime.nativeObject(runtime.globalObject()->jsObject()).get(), book.get());
        // Handing the native object to a script gives the global itself.
        Ref<Function> getBook = runtime.makeFunction(
            [&book](Runtime&, const std::vector<Ref<Value>>&) { return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(book))); });
        runtime.set("getBook", *getBook);
        EXPECT_EQ(g.eval("getBook() === globalThis"), "true");

        // The class's validator guards calls on the global.
        book->closed = true;
        EXPECT_EQ(g.eval("try { title(); 'no error' } catch (e) { e.message }"), "Attempted to invoke function \"title\" with invalid instance of Document: the document is closed");
        // The global proxy is not one of the proxies dropped after each call.
        EXPECT_TRUE(runtime.globalObject()->valid());
    }
    book.reset();
    EXPECT_FALSE(weakBook.lock()) << "invalidation must release the global's target";
}

TEST(GlobalObjectTest, UnregisteredGlobalGetsAnAnonymousProxyAndAnOrdinaryGlobal)
{
    Ref<Unregistered> native = make<Unregistered>();
    GlobalRuntime g(native);
    auto* proxy = dynamic_cast<AnonymousProxy*>(g.runtime->globalObject().get());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->target().get(), native.get());
    EXPECT_EQ(g.eval("[Object.getPrototypeOf(Object.getPrototypeOf(globalThis)) === Object.prototype || "
                     "Object.getPrototypeOf(globalThis) === Object.prototype, typeof title].join()"),
              "true,undefined");
}

TEST(GlobalObjectTest, PlainGlobalIsADirectObject)
{
    Ref<Runtime> runtime = Runtime::create(documentConfiguration());
    EXPECT_EQ(&runtime->globalObject()->scriptClass(), &DirectObject::classInfo());
    EXPECT_EQ(runtime->evaluateScript("typeof title")->toString(), "undefined");
    runtime->invalidate();
}

TEST(GlobalObjectTest, ClassDescriptionLookupsAndTypeNames)
{
    Ref<Runtime> runtime = Runtime::create(documentConfiguration());
    const Ref<ClassDescription>& root = runtime->classMap().rootObjectClassDescription();
    const Ref<ClassDescription>& documents = runtime->classDescriptionForClass(DocumentProxy::classInfo());
    EXPECT_EQ(documents->constructorName(), "Document");

    // Native classes resolve through their registered proxy class.
    EXPECT_EQ(runtime->classDescriptionForClass(Workbook::nativeClassInfo()), documents);
    EXPECT_EQ(runtime->classDescriptionIfRegistered(Workbook::nativeClassInfo()), documents);
    EXPECT_EQ(runtime->classDescriptionForObject(*make<Workbook>()), documents);

    // Nothing registered: the root, or null from the "if registered" form.
    EXPECT_EQ(runtime->classDescriptionForClass(AnonymousProxy::classInfo()), root);
    EXPECT_EQ(runtime->classDescriptionIfRegistered(AnonymousProxy::classInfo()), nullptr);
    EXPECT_EQ(runtime->classDescriptionIfRegistered(DirectObject::classInfo()), nullptr);
    EXPECT_EQ(runtime->classDescriptionForObject(*make<Unregistered>()), root);
    EXPECT_EQ(runtime->classDescriptionForObject(*runtime->globalObject()), root);

    const std::pair<NativeValue, const char*> names[] = {
        {NativeValue(true), "Boolean"},
        {NativeValue(int64_t(1)), "Number"},
        {NativeValue(1.5), "Number"},
        {NativeValue("x"), "String"},
        {NativeValue(SystemDate::fromUnixTime(0)), "Date"},
        {NativeValue(), "Object"},
        {NativeValue(ValueArray{}), "Object"},
        {NativeValue(Ref<zk::Object>(make<Workbook>())), "Document"},
        {NativeValue(Ref<zk::Object>(make<Unregistered>())), "Object"},
        {NativeValue(Ref<zk::Object>(runtime->trueValue())), "Object"},
    };
    for (const auto& item : names)
        EXPECT_EQ(runtime->typeNameWithValue(item.first), item.second) << item.second;
    runtime->invalidate();
}

TEST(GlobalObjectDeathTest, ScriptValueAsGlobalObjectStopsTheProgram)
{
    EXPECT_DEATH(
        {
            Ref<Runtime> first = Runtime::create(documentConfiguration());
            Runtime::create(documentConfiguration(), first->trueValue());
        },
        "script value");
}

} // namespace zk::Ravlet::test
