// Detaching handler registrations, and the decimal arithmetic behaviour.
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

#include "Ravlet/Runtime/DecimalNumberBehaviors.h"
#include "Ravlet/Runtime/HandlerRegistry.h"

namespace zk::Ravlet::test {

namespace {

class HandlerRegistryTest : public ::testing::Test {
protected:
    Ref<HandlerRegistration> file(const void* object, const std::string& event)
    {
        auto r = make<HandlerRegistration>(HandlerRegistry::Key{object, event}, PlugInItemReference{"plugin", "handler"},
                                           [this](HandlerRegistration& r) { detached.push_back(&r); });
        registry->add(r);
        return r;
    }

    Ref<HandlerRegistry> registry = make<HandlerRegistry>();
    std::vector<HandlerRegistration*> detached;
    int task = 0, resource = 0;
};

TEST_F(HandlerRegistryTest, DetachingRemovesExactlyThatRegistrationOnce)
{
    Ref<HandlerRegistration> first = file(&task, "changed");
    Ref<HandlerRegistration> second = file(&task, "changed");
    Ref<HandlerRegistration> only = file(&resource, "deleted");

    first->detach();
    first->detach();
    EXPECT_EQ(detached, (std::vector<HandlerRegistration*>{first.get()}));
    ASSERT_EQ(registry->registrations().at(&task).at("changed").registrations.size(), 1u);
    EXPECT_EQ(registry->registrations().at(&task).at("changed").registrations[0].get(), second.get());

    // An equal registration that was never filed is not removed.
    HandlerRegistration twin(only->objectKey(), only->handlerReference());
    registry->detach(twin);
    EXPECT_EQ(registry->registrations().count(&resource), 1u);

    only->detach();
    EXPECT_EQ(registry->registrations().count(&resource), 0u); // no empty tables stay
    EXPECT_TRUE(twin.handlerReference() == only->handlerReference());
    EXPECT_FALSE((PlugInItemReference{"plugin", "other"} == only->handlerReference()));
}

TEST_F(HandlerRegistryTest, DetachingAfterTheRegistryIsGoneDoesNothing)
{
    Ref<HandlerRegistration> r = file(&task, "changed");
    registry.reset();
    r->detach();
    EXPECT_TRUE(detached.empty());
}

TEST_F(RuntimeTest, DecimalCalculationErrorsBecomeScriptErrors)
{
    using Error = DecimalNumberBehaviors::CalculationError;
    const std::pair<Error, const char*> cases[] = {
        {Error::underflow, "Error: Operation resulted in underflow."},
        {Error::overflow, "Error: Operation resulted in overflow."},
        {Error::divideByZero, "Error: Operation resulted in divide by zero."},
    };
    for (auto [error, message] : cases) {
        auto behaviors = make<DecimalNumberBehaviors>(*runtime);
        EXPECT_EQ(behaviors->exceptionDuringOperation(error, 7.0, 0.0), 7.0);
        ASSERT_TRUE(behaviors->error());
        EXPECT_EQ(behaviors->error()->description(), message);
    }
    auto rounded = make<DecimalNumberBehaviors>(*runtime);
    EXPECT_EQ(rounded->exceptionDuringOperation(Error::lossOfPrecision, 1.0, 3.0), std::nullopt);
    EXPECT_FALSE(rounded->error());
    EXPECT_EQ(rounded->roundingMode(), DecimalNumberBehaviors::RoundingMode::plain);
}

} // namespace

} // namespace zk::Ravlet::test
