#pragma once
// A runtime with the built-in classes and its console, and helpers that
// evaluate script and read back texts and error messages.

#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/API/Console.h"
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

#include <string>
#include <vector>

namespace zk::Ravlet::test {

class ScriptAPITest : public RuntimeTest {
protected:
    Runtime::Configuration configuration() override
    {
        Runtime::Configuration c = builtInConfiguration();
        c.setSkipConsistencyReport(true);
        return c;
    }
    void SetUp() override
    {
        RuntimeTest::SetUp();
        console = installBuiltInObjects(*runtime);
    }
    void TearDown() override
    {
        console = nullptr;
        RuntimeTest::TearDown();
    }

    // The source as a script string literal.
    static std::string literal(const std::string& source)
    {
        std::string out = "\"";
        for (char c : source) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return out + "\"";
    }
    // String() of the value of the source (which may hold statements).
    std::string text(const std::string& source) { return eval("String(eval(" + literal(source) + "))")->toString(); }
    // The message of the error that source throws ("RangeError: " before a
    // range error's), or "no error".
    std::string message(const std::string& source)
    {
        return eval("(function () { try { eval(" + literal(source) +
                    "); return 'no error' } catch (e) { return (e instanceof RangeError ? 'RangeError: ' : '') + e.message } })()")
            ->toString();
    }

    struct Case {
        std::string source;
        std::string expected;
    };
    // Each source's String() against its expected text.
    void expectTexts(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(text(c.source), c.expected) << c.source;
    }
    void expectMessages(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(message(c.source), c.expected) << c.source;
    }

    Ref<Console> console;
};

} // namespace zk::Ravlet::test
