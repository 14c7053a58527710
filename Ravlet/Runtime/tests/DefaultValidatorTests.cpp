// The validator of objects that no registered class serves.
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

namespace zk::Ravlet::test {

namespace {

using Args = std::vector<Ref<Value>>;

class Ticket : public zk::Object, public Validatable {
public:
    Validity currentValidity(Runtime&) const override
    {
        return used ? Validity::invalid("Ticket was used") : Validity::valid();
    }
    bool used = false;
};

class Untracked : public zk::Object {};

class Gadget : public DirectObject {
    RVL_SCRIPT_CLASS(Gadget)
public:
    using DirectObject::DirectObject;
};
RVL_DEFINE_SCRIPT_CLASS(Gadget, DirectObject, nullptr)

class DefaultValidatorTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        auto give = [](Ref<zk::Object> o) {
            return [o](Runtime&, const Args&) { return std::optional<NativeValue>(NativeValue(o)); };
        };
        define("ticket", give(ticket));
        define("untracked", give(make<Untracked>()));
        define("gadget", [](Runtime& r, const Args&) {
            return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(r.makeInstance(Gadget::classInfo()))));
        });
        define("plain", [](Runtime& r, const Args&) {
            return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(r.makeInstance(DirectObject::classInfo()))));
        });
        define("use", [](Runtime&, const Args&) { return std::optional<NativeValue>(NativeValue("used")); });
    }
    std::string attempt(std::string_view source)
    {
        return eval("try { " + std::string(source) + " } catch (e) { e.message }")->toString();
    }
    Ref<Ticket> ticket = make<Ticket>();
};

} // namespace

TEST_F(DefaultValidatorTest, RootServedObjectsAreCheckedWhenScriptsHandThemBack)
{
    runtime->setKeepProxies(true);
    eval("var t = ticket(), u = untracked(), g = gadget(), p = plain()");
    EXPECT_EQ(attempt("[use(t), use(u), use(p)].join()"), "used,used,used");

    ticket->used = true;
    const std::pair<const char*, const char*> cases[] = {
        {"use(t)", "Ticket was used"},
        {"use(g)", "Don't know how to validate instance of type Gadget"},
        {"use(u)", "used"},
        {"use(globalThis)", "used"},
    };
    for (const auto& c : cases) {
        std::string message = attempt(c.first);
        EXPECT_NE(message.find(c.second), std::string::npos) << c.first << ": " << message;
    }
}

TEST(DefaultValidatorGlobalTest, ProxyGlobalOfAnUnregisteredClassIsRefused)
{
    Ref<Runtime> runtime = Runtime::create(Runtime::Configuration(), make<Untracked>());
    Ref<Function> use = runtime->makeFunction([](Runtime&, const Args&) { return std::optional<NativeValue>(); });
    runtime->set("use", *use);
    EXPECT_EQ(runtime->evaluateScript("try { use(globalThis); 'no error' } catch (e) { e.message }")->toString(),
              "Attempted to evaluate function argument with invalid instance of Object: Don't know how to validate instance "
              "of type AnonymousProxy");
    use = nullptr;
    runtime->invalidate();
}

} // namespace zk::Ravlet::test
