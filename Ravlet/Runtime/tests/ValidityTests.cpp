// Target validity, compatible objects, assertions, deprecation warnings and
// type information.
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet::test {
namespace {

// An object no validity checker knows, outside the namespace below: the
// messages that the tests expect name its type.
class ValidityUntracked : public zk::Object {};

} // namespace
} // namespace zk::Ravlet::test

// A namespace of its own: its script classes keep the names that the scripts
// and messages show (Document, Gadget), which other test files of the program
// also use, and a unity build compiles those files together.
namespace zk::Ravlet::test::validity {

namespace {

using Args = std::vector<Ref<Value>>;

std::string messageOf(const ErrorResultValue& e)
{
    return dynamicRefCast<Ravlet::Object>(e.scriptValue())->get("message")->toString();
}

// A native object whose validity a test sets.
class Document : public zk::Object, public Validatable {
public:
    Validity currentValidity(Runtime&) const override { return validity; }
    Validity validity;
};


struct CheckerFailure : std::runtime_error {
    CheckerFailure() : std::runtime_error("checker exploded") {}
};

// Accepts Documents only, up to `capacity`; answers `verdict` or throws.
class DocumentChecker : public CompatibleObjectsChecker {
public:
    enum class Verdict { accept, reject, fail };
    DocumentChecker(size_t capacity, Verdict verdict) : capacity_(capacity), verdict_(verdict) {}
    BucketResult add(const Ref<zk::Object>& object) override
    {
        if (!dynamicRefCast<Document>(object))
            return BucketResult::noMatch;
        return ++count_ > capacity_ ? BucketResult::tooMany : BucketResult::match;
    }
    using Bucket::add;
    bool isEmpty() const override { return count_ == 0; }
    bool check(Runtime&, const std::optional<ValidationCall>&) override
    {
        if (verdict_ == Verdict::fail)
            throw CheckerFailure();
        return verdict_ == Verdict::accept;
    }

private:
    size_t capacity_;
    Verdict verdict_;
    size_t count_ = 0;
};

class ValidityTest : public RuntimeTest {
protected:
    Runtime::Configuration configuration() override
    {
        return Runtime::Configuration({}, [this](const std::optional<ValidationCall>&) -> std::unique_ptr<CompatibleObjectsChecker> {
            ++checkersMade;
            if (!checkerVerdict)
                return nullptr;
            return std::make_unique<DocumentChecker>(2, *checkerVerdict);
        });
    }

    // The message of the target check, and how often its context was built.
    std::string check(const zk::Object* target)
    {
        contextCalls = 0;
        try {
            runtime->ensureValidScriptingTarget(target, [&] {
                ++contextCalls;
                return std::string("Property Document.name");
            });
            return "valid";
        } catch (const ErrorResultValue& e) {
            return messageOf(e);
        }
    }

    std::optional<DocumentChecker::Verdict> checkerVerdict;
    int checkersMade = 0;
    int contextCalls = 0;
    Ref<Document> a = make<Document>(), b = make<Document>();
};

TEST_F(ValidityTest, TargetChecksBuildTheirContextOnlyOnFailure)
{
    EXPECT_EQ(check(a.get()), "valid");
    EXPECT_EQ(contextCalls, 0);

    a->validity = Validity::invalid("Document has been closed");
    EXPECT_EQ(check(a.get()), "Property Document.name accessed on invalidated object: Error: Document has been closed");
    EXPECT_EQ(contextCalls, 1);

    // Compatibility with no object or one needs no checker.
    a->validity = Validity::compatible({});
    EXPECT_EQ(check(a.get()), "valid");
    a->validity = Validity::compatible({b});
    EXPECT_EQ(check(a.get()), "valid");
    EXPECT_EQ(checkersMade, 0);

    Ref<ValidityUntracked> untracked = make<ValidityUntracked>();
    std::string unknown = check(untracked.get());
    EXPECT_EQ(unknown.substr(0, 45), "Unable to determine if <zk::Ravlet::test::(an");
    EXPECT_NE(unknown.find("Untracked: 0x"), std::string::npos);
    const std::string ending = "> is valid since it doesn't conform to Validatable";
    EXPECT_EQ(unknown.substr(unknown.size() - ending.size()), ending);
    EXPECT_EQ(contextCalls, 0);

    // Constructors and functions are always usable.
    EXPECT_EQ(check(runtime->objectConstructor().get()), "valid");
}

TEST_F(ValidityTest, MessageFormFillsAnError)
{
    zk::Error error;
    EXPECT_FALSE(runtime->ensureValidScriptingTarget(nullptr, &error, [] { return std::string("unused"); }));
    EXPECT_NE(error.localizedDescription.find("Unable to determine if nil is valid"), std::string::npos);
    EXPECT_TRUE(runtime->ensureValidScriptingTarget(a.get(), nullptr, [] { return std::string("unused"); }));
}

TEST_F(ValidityTest, CompatibleObjectsAskTheHostsChecker)
{
    auto mix = [&](std::vector<Ref<zk::Object>> objects) {
        try {
            runtime->checkCompatibleObjects(objects, std::nullopt);
            return std::string("compatible");
        } catch (const ErrorResultValue& e) {
            return messageOf(e);
        }
    };
    std::string names = shortObjectDescription(a.get()) + "," + shortObjectDescription(b.get());
    EXPECT_EQ(mix({a, b}), "Attempted to mix incompatible objects " + names); // no checker at all

    checkerVerdict = DocumentChecker::Verdict::accept;
    EXPECT_EQ(mix({a, b}), "compatible");
    Ref<Document> third = make<Document>(); // over the checker's capacity
    EXPECT_EQ(mix({b, a, third}), "Attempted to mix incompatible objects " + shortObjectDescription(b.get()) + "," +
                                      shortObjectDescription(a.get()) + "," + shortObjectDescription(third.get()));
    EXPECT_EQ(mix({a, make<ValidityUntracked>()}).substr(0, 37), "Attempted to mix incompatible objects");
    checkerVerdict = DocumentChecker::Verdict::reject;
    EXPECT_EQ(mix({a, b}), "Attempted to mix incompatible objects " + names);

    // A throwing checker's error passes unchanged, and a target check wraps it.
    checkerVerdict = DocumentChecker::Verdict::fail;
    EXPECT_THROW(runtime->checkCompatibleObjects({a, b}, std::nullopt), CheckerFailure);
    Ref<Document> c = make<Document>();
    c->validity = Validity::compatible({a, b});
    EXPECT_EQ(check(c.get()), "Property Document.name accessed on invalidated object: checker exploded");
}

TEST(CompatibleObjectsTest, AlwaysCompatibleAcceptsEveryMix)
{
    AlwaysCompatibleObjectsChecker checker;
    EXPECT_TRUE(checker.isEmpty());
    EXPECT_TRUE(checker.add(std::vector<Ref<zk::Object>>{make<ValidityUntracked>(), make<Document>()}));
    EXPECT_FALSE(checker.isEmpty());
}

struct Editing {};
struct SpecialEditing : Editing {};

TEST_F(RuntimeTest, AssertionsLastForTheirBody)
{
    auto doc = make<Document>(), twin = make<Document>();
    const std::type_index editing = typeid(Editing);
    runtime->withAssertion(editing, doc.get(), [&] {
        runtime->withAssertion(typeid(SpecialEditing), twin.get(), [&] {
            EXPECT_TRUE(runtime->checkAssertion(editing, doc.get()));
            EXPECT_TRUE(runtime->checkAssertion(typeid(SpecialEditing), twin.get()));
        });
        EXPECT_FALSE(runtime->checkAssertion(typeid(SpecialEditing), twin.get()));
        EXPECT_FALSE(runtime->checkAssertion(editing, twin.get()));               // another object
        EXPECT_FALSE(runtime->checkAssertion(typeid(SpecialEditing), doc.get())); // another fact
        EXPECT_THROW(runtime->withAssertion(editing, twin.get(), [&]() -> int { throw std::runtime_error("x"); }),
                     std::runtime_error);
        EXPECT_FALSE(runtime->checkAssertion(editing, twin.get()));
    });
    EXPECT_TRUE(runtime->assertions().assertions.empty());
}

TEST_F(RuntimeTest, ThrowMessageNeedsARuntimeOnTheThread)
{
    EXPECT_THROW(Runtime::throwMessage("lost"), Runtime::NoRuntime);
    define("fail", [](Runtime&, const Args&) -> std::optional<NativeValue> { Runtime::throwMessage("from deep inside"); });
    EXPECT_EQ(eval("try { fail() } catch (e) { e instanceof Error && e.message }")->toString(), "from deep inside");
}

// --- Deprecation warnings ---

class Console : public RuntimeConsole {
public:
    void appendEntry(Runtime&, const std::string& message, const std::vector<NativeValue>& values, Marker marker) override
    {
        EXPECT_TRUE(values.empty());
        EXPECT_EQ(marker, Marker::warn);
        entries.push_back(message);
    }
    std::vector<std::string> entries;
};

class GadgetConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(GadgetConstructor)
public:
    GadgetConstructor(Runtime& runtime, JSObjectRef object) : ConstructorObject(runtime, object) {}
};
RVL_DEFINE_SCRIPT_CLASS(GadgetConstructor, ConstructorObject, nullptr)

class Gadget : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Gadget)
public:
    using DirectObject::DirectObject;
    double level = 0;
};
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(Gadget, DirectObject, nullptr, GadgetConstructor)

class DeprecationTest : public RuntimeTest {
protected:
    Runtime::Configuration configuration() override
    {
        using P = ClassMembers::Property;
        using F = ClassMembers::Function;
        ClassMembers::Documentation::Container docs;
        auto undefinedResult = [](Runtime&, JSContextRef ctx, Ravlet::Object&, const std::vector<JSValueRef>&) {
            return JSValueMakeUndefined(ctx);
        };
        ClassMembers gadget(
            &Gadget::classInfo(), std::nullopt,
            {P{.name = "level",
               .deprecated = true,
               .getter = [](Runtime&, JSContextRef ctx,
                            Ravlet::Object& self) { return JSValueMakeNumber(ctx, static_cast<Gadget&>(self).level); },
               .setter = [](Runtime& r, JSContextRef ctx, Ravlet::Object& self,
                            JSValueRef v) { static_cast<Gadget&>(self).level = r.convertToNumber(v, ctx, [] { return ""; }); },
               .documentation = docs["Gadget.level"]},
             F{.name = "reset", .deprecated = true, .invoke = undefinedResult, .documentation = docs["Gadget.reset"]},
             F{.name = "current", .invoke = undefinedResult, .documentation = docs["Gadget.current"]}});
        ClassMembers constructor(
            &GadgetConstructor::classInfo(), std::nullopt,
            {F{.name = "constructInstance",
               .deprecated = true,
               .invoke = [](Runtime& r, JSContextRef, Ravlet::Object&,
                            const std::vector<JSValueRef>&) { return r.makeInstance<Gadget>()->js(); },
               .documentation = docs["GadgetConstructor.constructInstance"]},
             F{.name = "reset", .deprecated = true, .invoke = undefinedResult,
               .documentation = docs["GadgetConstructor.reset"]}});
        Runtime::Configuration c({Module("Test", "", "", {gadget, constructor})});
        c.add(Gadget::classInfo());
        return c;
    }
};

TEST_F(DeprecationTest, EachMemberWarnsOncePerRuntime)
{
    auto console = std::make_shared<Console>();
    runtime->setConsole(console);
    eval("var g = new Gadget(); g.level; g.level = 2; g.level; g.reset(); g.reset(); g.current(); Gadget.reset();"
         "new Gadget()");
    const std::string tail = " is deprecated and will be removed in the future.";
    EXPECT_EQ(console->entries, (std::vector<std::string>{
                                    "The constructor for \"Gadget\"" + tail,
                                    "The property \"level\" on instances of \"Gadget\"" + tail,
                                    "The function \"reset\" on instances of \"Gadget\"" + tail,
                                    "The function \"reset\" on constructor \"Gadget\"" + tail,
                                }));

    // Another runtime keeps its own record.
    Ref<Runtime> second = Runtime::create(configuration());
    auto secondConsole = std::make_shared<Console>();
    second->setConsole(secondConsole);
    second->evaluateScript("new Gadget().level");
    EXPECT_EQ(secondConsole->entries.size(), 2u);
    second->invalidate();
}

// --- Type information ---

class Task : public DirectObject {
    RVL_SCRIPT_CLASS(Task)
public:
    using DirectObject::DirectObject;
};
RVL_DEFINE_SCRIPT_CLASS(Task, DirectObject, nullptr)

class Milestone : public Task {
    RVL_SCRIPT_CLASS(Milestone)
public:
    using Task::Task;
};
RVL_DEFINE_SCRIPT_CLASS(Milestone, Task, nullptr)

struct Percentage {
    static TypeInfo getTypeInfo(Runtime&) { return TypeInfo{{}, false, "Percentage", "`Percentage`"}; }
};

TEST(TypeInfoTest, NamesFollowTheRuntimesClassMap)
{
    Runtime::Configuration configuration;
    configuration.add(Task::classInfo());
    Ref<Runtime> runtime = Runtime::create(configuration);
    Runtime::Configuration renamed;
    renamed.add(Task::classInfo(), "Job");
    Ref<Runtime> other = Runtime::create(renamed);

    struct Case {
        ClassMembers::TypeFunction type;
        bool optional;
        const char* plain;
        const char* markdown;
    };
    const Case cases[] = {
        {Runtime::getVoidTypeInfo(), false, "undefined", "`undefined`"},
        {Runtime::getTypeInfo(Task::classInfo()), false, "Task", "[`Task`](#Task)"},
        {Runtime::getTypeInfo(Milestone::classInfo()), false, "Task", "[`Task`](#Task)"},
        {Runtime::getTypeInfo(Gadget::classInfo()), false, "Object", "[`Object`](#Object)"},
        {Runtime::getOptionalTypeInfo(Task::classInfo()), true, "Task or null", "[`Task`](#Task) or `null`"},
        {Runtime::getArrayTypeInfo(Task::classInfo()), false, "Array of Task", "`Array` of [`Task`](#Task)"},
        {Runtime::getArrayOfOptionalTypeInfo(Task::classInfo()), false, "Array of Task or null",
         "`Array` of [`Task`](#Task) or `null`"},
        {Runtime::getTypeInfo<Percentage>(), false, "Percentage", "`Percentage`"},
    };
    for (const Case& c : cases) {
        TypeInfo info = c.type(*runtime);
        EXPECT_EQ(info.optional, c.optional) << c.plain;
        EXPECT_EQ(info.plainTypeName, c.plain);
        EXPECT_EQ(info.markdownTypeName, c.markdown);
    }
    EXPECT_EQ(Runtime::getTypeInfo(Task::classInfo())(*runtime).type,
              (TypeInfo::Type{TypeInfo::Shape::object, &Task::classInfo()}));
    EXPECT_EQ(Runtime::getArrayTypeInfo(Task::classInfo())(*runtime).type.objectClass, nullptr);
    EXPECT_EQ(Runtime::getOptionalTypeInfo(Task::classInfo())(*other).plainTypeName, "Job or null");
    runtime->invalidate();
    other->invalidate();
}

} // namespace

} // namespace zk::Ravlet::test::validity
