// libFuzzer target: tokenizes, parses and evaluates arbitrary formula text
// over a small delegate that knows names of every type, a two-word name, a
// direct object and an array.

#include "Calc/VCCalculator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

using namespace zk;

namespace {

class Item : public Object {
public:
    std::map<std::string, std::pair<std::string, Value>> fields;
};

class FuzzDelegate : public VCCalcDelegate {
public:
    std::optional<std::string> typeForReference(const std::string& reference, const Value& context) override
    {
        if (context.isArray())
            return context.arrayValue().empty() ? std::nullopt : typeForReference(reference, context.arrayValue().front());
        auto* item = context.isObject() ? dynamic_cast<Item*>(context.objectValue().get()) : nullptr;
        if (!item)
            return std::nullopt;
        auto it = item->fields.find(reference);
        return it == item->fields.end() ? std::nullopt : std::optional(it->second.first);
    }
    Value valueForReference(const std::string& reference, const Value& context) override
    {
        auto* item = context.isObject() ? dynamic_cast<Item*>(context.objectValue().get()) : nullptr;
        if (!item)
            return Value();
        auto it = item->fields.find(reference);
        return it == item->fields.end() ? Value() : it->second.second;
    }
    void setValue(const Value&, const std::string&, const Value&) override {}
    std::optional<std::string> watchedKeyForReference(const std::string& reference) override { return reference; }
};

struct Fixture {
    FuzzDelegate delegate;
    Ref<VCCalculator> calculator = make<VCCalculator>(&delegate);
    Ref<Item> item = make<Item>();

    Fixture()
    {
        auto parent = make<Item>();
        parent->fields["Cost"] = {"number", Value(5.0)};
        item->fields["Cost"] = {"number", Value(12.5)};
        item->fields["Name"] = {"string", Value("Build")};
        item->fields["Effort"] = {"timespan", Value(7200.0)};
        item->fields["End Variance"] = {"timespan", Value(-3600.0)};
        item->fields["Start"] = {"date", Value(SystemDate(728352000.0))};
        item->fields["Parent"] = {"object", Value(Ref<Object>(parent))};
        item->fields["Children"] = {"object", Value(ValueArray{Value(Ref<Object>(parent)), Value()})};
        item->fields["Missing"] = {"number", Value()};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    Value context(Ref<Object>(fixture.item));
    std::string text(reinterpret_cast<const char*>(data), size);
    auto formula = fixture.calculator->formulaForString(text, context);
    if (auto top = formula->topNode())
        (void)top->description();
    (void)formula->resultTypeInObjectContext(context);
    (void)formula->referenceKeys();
    (void)formula->evaluateInObjectContext(context);
    // The range must lie within the text (counted in UTF-16 units, which
    // never exceed the UTF-8 bytes).
    if (formula->errorRange().end() > size)
        __builtin_trap();
    return 0;
}
