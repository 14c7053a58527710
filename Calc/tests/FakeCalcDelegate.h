#pragma once
// A calculator delegate over plain test objects: each TestItem holds named
// values with their types, and the delegate records what the calculator
// stores and which key paths it observes.

#include "Calc/VCCalcDelegate.h"
#include "Calc/VCCalculator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zk::test {

class TestItem : public Object {
public:
    struct Field {
        std::string type;
        Value value;
    };
    std::map<std::string, Field> fields;

    void set(const std::string& name, std::string type, Value value) { fields[name] = {std::move(type), std::move(value)}; }
    const Value& get(const std::string& name) const
    {
        static const Value none;
        auto it = fields.find(name);
        return it == fields.end() ? none : it->second.value;
    }
};

inline Ref<TestItem> itemOf(const Value& context)
{
    return context.isObject() ? dynamicRefCast<TestItem>(context.objectValue()) : nullptr;
}

class FakeCalcDelegate : public VCCalcDelegate {
public:
    struct Stored {
        std::string key;
        const Object* object;
        Value value;
    };
    std::vector<Stored> stored;
    std::multiset<std::pair<std::string, const Object*>> observations;
    std::set<std::string> unwatchable;
    VCCalculator* calculator = nullptr;  // told of changes made through set()
    Ref<VCTimeSpanFormatter> timeSpanFormatter;
    Ref<VCDateFormatter> dateFormatter;
    // Evaluations of a reference's value, by name: shows how often a
    // formula was evaluated.
    std::map<std::string, int> valueRequests;

    std::optional<std::string> typeForReference(const std::string& reference, const Value& context) override
    {
        // An array of items has the type its first item gives the name.
        if (context.isArray())
            return context.arrayValue().empty() ? std::nullopt : typeForReference(reference, context.arrayValue().front());
        auto item = itemOf(context);
        if (!item)
            return std::nullopt;
        auto it = item->fields.find(reference);
        if (it == item->fields.end())
            return std::nullopt;
        return it->second.type;
    }
    Value valueForReference(const std::string& reference, const Value& context) override
    {
        ++valueRequests[reference];
        auto item = itemOf(context);
        return item ? item->get(reference) : Value();
    }
    void setValue(const Value& value, const std::string& key, const Value& context) override
    {
        auto item = itemOf(context);
        stored.push_back({key, item.get(), value});
        set(item, key, value.isString() ? "string" : "number", value);
    }
    std::optional<std::string> watchedKeyForReference(const std::string& reference) override
    {
        if (unwatchable.count(reference))
            return std::nullopt;
        return reference;
    }
    Ref<VCTimeSpanFormatter> timeSpanFormatterForCalculator(VCCalculator*) override { return timeSpanFormatter; }
    Ref<VCDateFormatter> dateFormatterForCalculator(VCCalculator*) override { return dateFormatter; }
    void addObserver(VCCalculator*, const std::string& keyPath, const Ref<Object>& object) override
    {
        observations.insert({keyPath, object.get()});
    }
    void removeObserver(VCCalculator*, const std::string& keyPath, const Ref<Object>& object) override
    {
        auto it = observations.find({keyPath, object.get()});
        ASSERT_NE(it, observations.end()) << "removing an observation never added: " << keyPath;
        observations.erase(it);
    }

    // Changes a field and, when observed, tells the calculator.
    void set(const Ref<TestItem>& item, const std::string& name, std::string type, Value value)
    {
        if (!item)
            return;
        item->set(name, std::move(type), std::move(value));
        if (calculator && observations.count({name, item.get()}))
            calculator->observeValueForKeyPath(name, item);
    }
    int storedCount(const std::string& key) const
    {
        int count = 0;
        for (const Stored& s : stored)
            count += s.key == key;
        return count;
    }
};

} // namespace zk::test
