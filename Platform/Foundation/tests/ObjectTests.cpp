#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zk;

namespace {
struct Counted : Object {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int* deaths_;
};
} // namespace

TEST(Object, LastStrongReferenceDestroysAndWeakReferencesSeeItGone)
{
    int deaths = 0;
    Weak<Counted> weak;
    {
        Ref<Counted> a = make<Counted>(&deaths);
        weak = a;
        Ref<Counted> b = a;
        EXPECT_EQ(a->retainCount(), 2);
        EXPECT_EQ(weak.lock(), a);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(weak.lock());
}

TEST(Object, WeakLockRacesWithLastReleaseSafely)
{
    // Many rounds of one thread dropping the last strong reference while
    // another locks a weak one: no use after free (checked under ASan/TSan)
    // and exactly one destruction each round.
    for (int round = 0; round < 200; ++round) {
        int deaths = 0;
        Ref<Counted> strong = make<Counted>(&deaths);
        Weak<Counted> weak(strong);
        std::thread t([&] {
            for (int i = 0; i < 50; ++i)
                if (auto r = weak.lock()) {
                    EXPECT_EQ(r->deaths_, &deaths);
                }
        });
        strong.reset();
        t.join();
        EXPECT_EQ(deaths, 1);
    }
}

// A destructor may hand its object to something that holds it weakly; the
// reference must see the object gone afterwards, whether or not the object
// had weak references before.
struct RegistersOnTheWayOut : Object {
    explicit RegistersOnTheWayOut(std::vector<Weak<RegistersOnTheWayOut>>& table, bool hadWeak) : table(table)
    {
        if (hadWeak)
            table.push_back(Weak<RegistersOnTheWayOut>(this));
    }
    ~RegistersOnTheWayOut() override { table.push_back(Weak<RegistersOnTheWayOut>(this)); }
    std::vector<Weak<RegistersOnTheWayOut>>& table;
};

TEST(Object, AWeakReferenceMadeInTheDestructorSeesTheObjectGone)
{
    for (bool hadWeak : {false, true}) {
        SCOPED_TRACE(hadWeak ? "with an earlier weak reference" : "without one");
        std::vector<Weak<RegistersOnTheWayOut>> table;
        make<RegistersOnTheWayOut>(table, hadWeak);
        ASSERT_EQ(table.size(), hadWeak ? 2u : 1u);
        for (const auto& weak : table) {
            EXPECT_FALSE(weak.lock());
            EXPECT_EQ(weak.peek(), nullptr);
        }
    }
}

TEST(Value, NumbersConvertAndDictionariesCompareByContent)
{
    Value d = ValueDictionary{{"b", 2}, {"a", ValueArray{1.5, "x", true}}};
    EXPECT_EQ(d["b"].doubleValue(), 2.0);
    EXPECT_EQ(d["a"].arrayValue()[0].integerValue(), 1);
    EXPECT_TRUE(d["missing"].isNull());
    EXPECT_EQ(d, Value(ValueDictionary{{"a", ValueArray{1.5, "x", true}}, {"b", 2}}));
    EXPECT_NE(d, Value(ValueDictionary{{"b", 2}}));
    EXPECT_EQ(Value(1e300).integerValue(), INT64_MAX);
}
