#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace zk;

namespace {

constexpr int64_t farPast = -730000, farFuture = 730000;

Ref<ZKTimeVaryingValue> tvv(double initial, std::vector<std::pair<int64_t, double>> changes = {})
{
    Ref<ZKTimeVaryingValue> v = make<ZKTimeVaryingValue>(Value(initial));
    for (auto [day, value] : changes)
        v->setValue(Value(value), day);
    return v;
}

// The changes as (day, number) pairs, for comparing whole values.
std::vector<std::pair<int64_t, double>> changesOf(const ZKTimeVaryingValue& v)
{
    std::vector<std::pair<int64_t, double>> result;
    for (size_t i = 0; i < v.dayNumbers().size(); ++i)
        result.emplace_back(v.dayNumbers()[i], v.allSubsequentValues()[i].doubleValue());
    return result;
}

double valueOnDay(const ZKTimeVaryingValue& v, int64_t day) { return v.valueOnDayNumber(day).doubleValue(); }

Value add(const Value& a, const Value& b) { return Value(a.doubleValue() + b.doubleValue()); }

// The plain model of a time-varying value: an ordered map of changes,
// searched linearly.
struct Oracle {
    double initial = 0;
    std::map<int64_t, double> changes;

    double value(int64_t day, ZKDayRange* range) const
    {
        double v = initial;
        ZKDayRange r{farPast, farFuture};
        for (auto [d, x] : changes) {
            if (d > day) {
                r.second = d;
                break;
            }
            v = x;
            r.first = d;
        }
        *range = r;
        return v;
    }
    void set(double v, int64_t day)
    {
        ZKDayRange r;
        if (value(day, &r) == v)
            return;
        changes[day] = v;
    }
};

} // namespace

TEST(TimeVaryingValue, LookupsAndRanges)
{
    Ref<ZKTimeVaryingValue> constant = tvv(7);
    ZKDayRange range;
    EXPECT_EQ(valueOnDay(*constant, -5), 7);
    EXPECT_EQ(constant->valueOnDayNumber(123, &range).doubleValue(), 7);
    EXPECT_EQ(range, (ZKDayRange{farPast, farFuture}));
    EXPECT_EQ(constant->finalValue().doubleValue(), 7);
    EXPECT_EQ(constant->minimumValue().doubleValue(), 7);
    EXPECT_EQ(constant->maximumValue().doubleValue(), 7);
    EXPECT_FALSE(constant->firstDate());

    Ref<ZKTimeVaryingValue> v = tvv(1, {{10, 0}});
    EXPECT_EQ(v->valueOnDayNumber(9, &range).doubleValue(), 1);
    EXPECT_EQ(range, (ZKDayRange{farPast, 10}));
    EXPECT_EQ(v->valueOnDayNumber(10, &range).doubleValue(), 0);
    EXPECT_EQ(range, (ZKDayRange{10, farFuture}));
    EXPECT_EQ(v->firstDate()->dayNumber(), 10);
    EXPECT_EQ(v->lastDate()->timeOfDay(), 0);
}

TEST(TimeVaryingValue, SettingValues)
{
    Ref<ZKTimeVaryingValue> v = tvv(1, {{10, 0}});
    v->setValue(Value(0), 5);
    EXPECT_EQ(changesOf(*v), (std::vector<std::pair<int64_t, double>>{{5, 0}, {10, 0}}));

    v = tvv(1, {{10, 0}});
    v->setValue(Value(1.0), 5);  // already in effect; 1 and 1.0 are the same number
    EXPECT_EQ(changesOf(*v), (std::vector<std::pair<int64_t, double>>{{10, 0}}));
    v->setValue(Value(2), 10);
    EXPECT_EQ(changesOf(*v), (std::vector<std::pair<int64_t, double>>{{10, 2}}));

    Ref<ZKTimeVaryingValue> m = tvv(5, {{1, 9}, {2, -3}, {3, 4}});
    EXPECT_EQ(m->minimumValue().doubleValue(), -3);
    EXPECT_EQ(m->maximumValue().doubleValue(), 9);
    EXPECT_EQ(m->finalValue().doubleValue(), 4);
}

TEST(TimeVaryingValue, LookupsAgreeWithSortedListOracle)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 50; ++round) {
        Oracle oracle;
        oracle.initial = double(random() % 3);
        Ref<ZKTimeVaryingValue> v = tvv(oracle.initial);
        for (int step = 0; step < 40; ++step) {
            const int64_t day = int64_t(random() % 61) - 30;
            const double value = double(random() % 3);
            v->setValue(Value(value), day);
            oracle.set(value, day);
        }
        ASSERT_EQ(changesOf(*v), (std::vector<std::pair<int64_t, double>>(oracle.changes.begin(), oracle.changes.end())));
        for (int64_t day = -35; day <= 35; ++day) {
            ZKDayRange expected, got;
            const double want = oracle.value(day, &expected);
            EXPECT_EQ(v->valueOnDayNumber(day, &got).doubleValue(), want) << "day " << day;
            EXPECT_EQ(got, expected) << "day " << day;
        }
    }
}

TEST(TimeVaryingValue, ZipFoldAndCut)
{
    Ref<ZKTimeVaryingValue> r = tvv(1, {{10, 0}});
    Ref<ZKTimeVaryingValue> o = tvv(2, {{5, 3}, {10, 4}});
    Ref<ZKTimeVaryingValue> sum = r->zipWithValues(*o, add);
    EXPECT_EQ(sum->initialValue().doubleValue(), 3);
    EXPECT_EQ(changesOf(*sum), (std::vector<std::pair<int64_t, double>>{{5, 4}}));

    // The receiver's value always comes first.
    Ref<ZKTimeVaryingValue> diff =
        r->zipWithValues(*o, [](const Value& a, const Value& b) { return Value(a.doubleValue() - b.doubleValue()); });
    EXPECT_EQ(valueOnDay(*diff, 0), -1);
    EXPECT_EQ(valueOnDay(*diff, 10), -4);

    auto area = [](const Value& acc, const Value& v, int64_t d, int64_t e) {
        return Value(acc.doubleValue() + double(e - d + 1) * v.doubleValue());
    };
    EXPECT_EQ(r->foldInRange({5, 15}, Value(0), area).doubleValue(), 5);
    EXPECT_EQ(r->foldInRange({15, 5}, Value(42), area).doubleValue(), 42);
    EXPECT_EQ(r->foldInRange({farPast, farFuture}, Value(0), area).doubleValue(), 730010);

    const int64_t today = 8000;
    Ref<ZKTimeVaryingValue> future = tvv(1)->subValueInRange({today, farFuture}, Value(0), Value(1));
    EXPECT_EQ(future->initialValue().doubleValue(), 0);
    EXPECT_EQ(changesOf(*future), (std::vector<std::pair<int64_t, double>>{{today, 1}, {farFuture, 1}}));
    Ref<ZKTimeVaryingValue> past = tvv(1)->subValueInRange({farPast, today}, Value(1), Value(0));
    EXPECT_EQ(changesOf(*past), (std::vector<std::pair<int64_t, double>>{{today, 0}}));
}

TEST(TimeVaryingValue, CombinationsAgreeWithDayByDayOracle)
{
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        Ref<ZKTimeVaryingValue> a = tvv(double(random() % 3)), b = tvv(double(random() % 3));
        for (int step = 0; step < 10; ++step) {
            a->setValue(Value(double(random() % 3)), int64_t(random() % 41) - 20);
            b->setValue(Value(double(random() % 3)), int64_t(random() % 41) - 20);
        }
        Ref<ZKTimeVaryingValue> sum = a->zipWithValues(*b, add);
        const ZKDayRange cut{int64_t(random() % 21) - 10, int64_t(random() % 21) - 5};
        Ref<ZKTimeVaryingValue> sub = a->subValueInRange(cut, Value(-1), Value(-2));
        double expectedFold = 0;
        for (int64_t day = -25; day <= 25; ++day) {
            EXPECT_EQ(valueOnDay(*sum, day), valueOnDay(*a, day) + valueOnDay(*b, day)) << "day " << day;
            if (cut.first < cut.second) {
                const double want = day < cut.first ? -1 : (day < cut.second ? valueOnDay(*a, day) : -2);
                EXPECT_EQ(valueOnDay(*sub, day), want) << "cut day " << day;
            }
            if (day >= -20 && day <= 20)
                expectedFold += valueOnDay(*a, day);
        }
        for (size_t i = 1; i < sum->allSubsequentValues().size(); ++i)
            EXPECT_NE(sum->allSubsequentValues()[i].doubleValue(), sum->allSubsequentValues()[i - 1].doubleValue());
        const Value folded = a->foldInRange({-20, 20}, Value(0), [](const Value& acc, const Value& v, int64_t d, int64_t e) {
            return Value(acc.doubleValue() + double(e - d + 1) * v.doubleValue());
        });
        EXPECT_EQ(folded.doubleValue(), expectedFold);
    }
}

TEST(TimeVaryingValue, Enumerator)
{
    Ref<ZKTimeVaryingValue> v = tvv(1, {{10, 2}, {20, 3}});
    Ref<ZKTimeVaryingValueEnumerator> e = make<ZKTimeVaryingValueEnumerator>(v);
    EXPECT_TRUE(e->isAtBeginning());
    EXPECT_EQ(e->currentDate()->dayNumber(), farPast);
    EXPECT_EQ(e->currentValue().doubleValue(), 1);
    e->moveToPreviousValue();
    EXPECT_TRUE(e->isAtBeginning());

    e->moveToNextValue();
    EXPECT_EQ(e->currentDate()->dayNumber(), 10);
    e->moveToNextValue();
    e->moveToNextValue();
    EXPECT_TRUE(e->isAtEnd());
    EXPECT_EQ(e->currentIndex(), 2147483647);
    EXPECT_EQ(e->currentDate()->dayNumber(), farFuture);
    EXPECT_EQ(e->currentValue().doubleValue(), 3);
    e->moveToNextValue();
    EXPECT_TRUE(e->isAtEnd());
    e->moveToPreviousValue();
    EXPECT_EQ(e->currentDate()->dayNumber(), 20);
    EXPECT_EQ(e->currentValue().doubleValue(), 3);

    struct Case {
        int64_t day;
        int64_t before, after;
    } cases[] = {{15, 0, 1}, {10, -1, 0}, {20, 0, 1}, {5, -1, 0}, {25, 1, 2147483647}};
    for (const Case& c : cases) {
        e->moveToValueBeforeDate(ZKDateTime(c.day, 43200.0));
        EXPECT_EQ(e->currentIndex(), c.before) << c.day;
        e->moveToValueAfterDate(ZKDateTime(c.day, 43200.0));
        EXPECT_EQ(e->currentIndex(), c.after) << c.day;
    }
}

TEST(TimeVaryingValue, ArchiveDictionaryKeepsInvariants)
{
    Ref<ZKTimeVaryingValue> v = tvv(0.5, {{3, 1}, {9, 0.25}});
    Ref<ZKTimeVaryingValue> back = make<ZKTimeVaryingValue>(v->archiveDictionary());
    EXPECT_EQ(back->initialValue().doubleValue(), 0.5);
    EXPECT_EQ(changesOf(*back), changesOf(*v));
    EXPECT_EQ(make<ZKTimeVaryingValue>(Value())->archiveDictionary().at("initial"), Value(0.0f));

    // Mismatched lists, days out of order, out of range or not numbers.
    ValueDictionary damaged{{"initial", Value(1)},
                            {"days", Value(ValueArray{Value(5), Value(3), Value("x"), Value(8), Value(9000000),
                                                      Value(12), Value(13)})},
                            {"values", Value(ValueArray{Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)})}};
    Ref<ZKTimeVaryingValue> kept = make<ZKTimeVaryingValue>(damaged);
    EXPECT_EQ(changesOf(*kept), (std::vector<std::pair<int64_t, double>>{{5, 2}, {8, 5}, {12, 7}}));
}

TEST(TimeVaryingValue, XMLRoundTripAndMalformedInput)
{
    Ref<ZKTimeVaryingValue> v = tvv(0.5, {{-3, 1}, {9, 0.25}});
    auto document = make<VFXMLDocument>("time-varying-value");
    ASSERT_TRUE(v->writeContentsXML(*document, nullptr, nullptr));
    Error error;
    Ref<VFXMLDocument> read = VFXMLDocument::withString(document->xmlString(), &error);
    ASSERT_TRUE(read) << error.description();
    VFXMLCursor cursor(read);
    Ref<ZKTimeVaryingValue> back = make<ZKTimeVaryingValue>();
    ASSERT_TRUE(back->readContentsXML(cursor, nullptr, &error)) << error.description();
    EXPECT_EQ(back->initialValue().doubleValue(), 0.5);
    EXPECT_EQ(changesOf(*back), changesOf(*v));

    struct Case {
        const char* xml;
        bool ok;
        double initial;
        std::vector<std::pair<int64_t, double>> changes;
    } cases[] = {
        {"<t><initial-value>2</initial-value><day day-number='4'>1.5</day><day day-number='6'>0</day></t>", true, 2,
         {{4, 1.5}, {6, 0}}},
        {"<t><initial-value></initial-value><value day-number='1'>3</value></t>", true, -1, {{1, 3}}},
        {"<t><value day-number='1'>3</value><other/></t>", true, -1, {{1, 3}}},
        {"<t><initial-value>lots</initial-value></t>", false, -1, {}},
        {"<t><value day-number='1'>3</value><value day-number='1'>4</value></t>", false, -1, {}},
        {"<t><value day-number='2'>3</value><value day-number='1'>4</value></t>", false, -1, {}},
        {"<t><value>3</value></t>", false, -1, {}},
        {"<t><value day-number='x'>3</value></t>", false, -1, {}},
        {"<t><value day-number='99999999999'>3</value></t>", false, -1, {}},
        {"<t><value day-number='4'>nan</value></t>", false, -1, {}},
        {"<t><value day-number='4'>1e99</value></t>", false, -1, {}},
        {"<t><value day-number='4'></value></t>", false, -1, {}},
    };
    for (const Case& c : cases) {
        Ref<VFXMLDocument> doc = VFXMLDocument::withString(c.xml, &error);
        ASSERT_TRUE(doc) << c.xml;
        VFXMLCursor in(doc);
        Ref<ZKTimeVaryingValue> target = make<ZKTimeVaryingValue>(Value(-1));
        Error readError;
        EXPECT_EQ(target->readContentsXML(in, nullptr, &readError), c.ok) << c.xml;
        EXPECT_EQ(readError.isSet(), !c.ok) << c.xml;
        EXPECT_EQ(target->initialValue().doubleValue(), c.initial) << c.xml;
        EXPECT_EQ(changesOf(*target), c.changes) << c.xml;
    }
}
