#pragma once
// A runtime per test, invalidated at the end so that nothing leaks.

#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace zk::Ravlet::test {

// Observes a notification of the runtime for the extent of a test.
class ScopedObserver {
public:
    ScopedObserver(const char* name, const zk::Object* object, std::function<void()> callback)
        : token_(NotificationCenter::defaultCenter().addObserver(
              name, object, [callback = std::move(callback)](const Notification&) { callback(); }))
    {
    }
    ~ScopedObserver() { NotificationCenter::defaultCenter().removeObserver(token_); }

private:
    NotificationCenter::Token token_;
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { runtime = Runtime::create(configuration()); }
    void TearDown() override
    {
        functions.clear();
        if (runtime)
            runtime->invalidate();
    }
    virtual Runtime::Configuration configuration() { return Runtime::Configuration(); }

    Ref<ResultValue> eval(std::string_view source) { return runtime->evaluateScript(source); }
    // The script value of `source`, for sources that give no proxy.
    Ref<Value> value(std::string_view source)
    {
        Ref<Value> v = dynamicRefCast<Value>(eval(source));
        EXPECT_TRUE(v) << source << " gave no script value";
        return v;
    }
    // The description of the error that evaluating `source` throws.
    std::string errorOf(std::string_view source, std::optional<std::string> url = {})
    {
        try {
            runtime->evaluateScript(source, nullptr, std::move(url));
        } catch (const ErrorResultValue& e) {
            return e.description();
        }
        return "(no error)";
    }
    // Sets a global native function, kept alive for the test (the object map
    // holds native functions weakly).
    void define(const std::string& name, Function::Action action)
    {
        Ref<Function> f = runtime->makeFunction(std::move(action));
        runtime->set(name, *f);
        functions.push_back(f);
    }

    Ref<Runtime> runtime;
    std::vector<Ref<Function>> functions;
};

} // namespace zk::Ravlet::test
