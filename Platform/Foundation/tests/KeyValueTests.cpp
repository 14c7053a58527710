#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zk;

namespace {

class Shape : public VFObject {
    ZK_DECLARE_PROPERTY_TABLE()

    double width() const { return width_; }
    void setWidth(double w)
    {
        willChangeValueForKey("width");
        width_ = w;
        didChangeValueForKey("width");
    }
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    double area() const { return width_ * height_; }
    std::string label() const { return "area " + std::to_string(int(area())); }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    double width_ = 1, height_ = 2;
    std::string name_;
    ValueArray parts_;
};

const PropertyTable& Shape::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<Shape>("Shape", &VFObject::classPropertyTable())
            .property("width", &Shape::width, &Shape::setWidth)
            .property("height", &Shape::height, &Shape::setHeight)
            .property("name", &Shape::name, &Shape::setName)
            .readOnly("area", &Shape::area)
            .readOnly("label", &Shape::label)
            .property("parts", [](const Shape& s) { return Value(s.parts_); },
                      [](Shape& s, const Value& v) { s.parts_ = v.arrayValue(); })
            .keyPathsForValuesAffecting("area", {"width", "height"})
            .keyPathsForValuesAffecting("label", {"area"})
            .build();
    return table;
}

// Overrides the announcement hooks, as tracked model objects do.
class TrackedShape : public Shape {
    ZK_DECLARE_PROPERTY_TABLE()

    void willChangeValueForKey(std::string_view key) override
    {
        hooked.push_back("will " + std::string(key));
        Shape::willChangeValueForKey(key);
    }
    void didChangeValueForKey(std::string_view key) override
    {
        hooked.push_back("did " + std::string(key));
        Shape::didChangeValueForKey(key);
    }
    bool flag() const { return flag_; }
    void setFlag(bool f) { flag_ = f; }

    std::vector<std::string> hooked;
    bool flag_ = true;
};

const PropertyTable& TrackedShape::classPropertyTable()
{
    static const PropertyTable table = PropertyTable::Builder<TrackedShape>("TrackedShape", &Shape::classPropertyTable())
                                           .property("flag", &TrackedShape::flag, &TrackedShape::setFlag)
                                           .build();
    return table;
}

struct Recorder {
    std::vector<KeyValueChangeInfo> notices;
    KeyValueObserver callback()
    {
        return [this](const KeyValueChangeInfo& info) { notices.push_back(info); };
    }
};

constexpr unsigned oldAndNew = KeyValueObservingOptionOld | KeyValueObservingOptionNew;

TEST(KeyValueCoding, ReadsAndWritesThroughTheInheritedTableAndSurvivesBadKeys)
{
    Ref<TrackedShape> s = make<TrackedShape>();
    s->setValue(3.5, "width");
    s->setValue("box", "name");
    s->setValue(false, "flag");
    EXPECT_EQ(s->width(), 3.5);
    EXPECT_EQ(s->valueForKey("area"), Value(7.0));
    EXPECT_EQ(s->valueForKey("name"), Value("box"));
    EXPECT_EQ(s->valueForKey("flag"), Value(false));
    EXPECT_EQ(s->propertyTable().className(), "TrackedShape");
    EXPECT_EQ(Shape::classPropertyTable().find("flag"), nullptr);

    ScopedLogCapture log;
    EXPECT_TRUE(s->valueForKey("missing").isNull());
    s->setValue(1, "missing");
    s->setValue(1, "area");  // read-only: treated as undefined
    s->setValue(nullptr, "width");  // null for a number: the nil hook
    EXPECT_EQ(s->width(), 3.5);
    EXPECT_TRUE(log.contains("\"missing\""));
    EXPECT_TRUE(log.contains("\"area\""));
    EXPECT_TRUE(log.contains("\"width\""));
}

TEST(KeyValueObserving, DependentKeysAreNotifiedTransitivelyWithOldAndNewValues)
{
    Ref<Shape> s = make<Shape>();
    Recorder area, label, prior;
    s->addObserver(area.callback(), "area", oldAndNew);
    s->addObserver(label.callback(), "label", oldAndNew);
    s->addObserver(prior.callback(), "width", KeyValueObservingOptionPrior | KeyValueObservingOptionOld);

    s->setWidth(5);
    ASSERT_EQ(area.notices.size(), 1u);
    EXPECT_EQ(area.notices[0].oldValue, Value(2.0));
    EXPECT_EQ(area.notices[0].newValue, Value(10.0));
    ASSERT_EQ(label.notices.size(), 1u);
    EXPECT_EQ(label.notices[0].oldValue, Value("area 2"));
    EXPECT_EQ(label.notices[0].newValue, Value("area 10"));
    ASSERT_EQ(prior.notices.size(), 2u);
    EXPECT_TRUE(prior.notices[0].isPrior);
    EXPECT_EQ(prior.notices[0].oldValue, Value(1.0));
    EXPECT_FALSE(prior.notices[1].isPrior);

    EXPECT_EQ(Shape::classPropertyTable().keyPathsForValuesAffectingValueForKey("area"),
              (PropertyTable::KeySet{"height", "width"}));
    EXPECT_EQ(Shape::classPropertyTable().keysAffectedByKey("height"), (std::vector<std::string>{"area", "label"}));
}

TEST(KeyValueObserving, NestedAnnouncementsOfOneKeyPairUpInnermostFirst)
{
    Ref<Shape> s = make<Shape>();
    Recorder width;
    s->addObserver(width.callback(), "width", oldAndNew);

    s->willChangeValueForKey("width");
    s->width_ = 2;
    s->willChangeValueForKey("width");
    s->width_ = 3;
    s->didChangeValueForKey("width");
    s->didChangeValueForKey("width");

    ASSERT_EQ(width.notices.size(), 2u);
    EXPECT_EQ(width.notices[0].oldValue, Value(2.0));
    EXPECT_EQ(width.notices[1].oldValue, Value(1.0));
    EXPECT_EQ(width.notices[1].newValue, Value(3.0));

    // A did without a will still reaches observers, without an old value.
    s->didChangeValueForKey("width");
    ASSERT_EQ(width.notices.size(), 3u);
    EXPECT_TRUE(width.notices[2].oldValue.isNull());
}

TEST(KeyValueObserving, ObserversRemovedDuringANotificationAreNotCalled)
{
    Ref<Shape> s = make<Shape>();
    std::vector<std::string> calls;
    KeyValueObserverToken first = 0, second = 0;
    first = s->addObserver([&](const KeyValueChangeInfo&) {
        calls.push_back("first");
        s->removeObserver(second);
        s->removeObserver(first);
    }, "width");
    second = s->addObserver([&](const KeyValueChangeInfo&) { calls.push_back("second"); }, "width");

    s->setWidth(4);
    s->setWidth(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(s->hasObservers()) << "an unobserved object drops its bookkeeping";
}

// An observer may drop the last owner of the object it observes; the rest of
// the dispatch still runs on a live object, which goes once it is done.
TEST(KeyValueObserving, AnObserverThatDropsTheLastOwnerDoesNotEndTheDispatch)
{
    Ref<Shape> owner = make<Shape>();
    Shape* shape = owner.get();
    Weak<Shape> watch(owner);
    std::vector<std::string> calls;
    // Dependents hear the did-change first, so "area" runs before "width".
    shape->addObserver([&](const KeyValueChangeInfo&) { calls.push_back("area"); owner.reset(); }, "area",
                       KeyValueObservingOptionNew);
    shape->addObserver([&](const KeyValueChangeInfo& info) {
        calls.push_back("width " + std::to_string(int(info.newValue.doubleValue())));
        EXPECT_FALSE(watch.expired());
    }, "width", oldAndNew);
    shape->setWidth(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"area", "width 7"}));
    EXPECT_TRUE(watch.expired());

    // The same for the initial notice.
    owner = make<Shape>();
    watch = Weak<Shape>(owner);
    owner->addObserver([&](const KeyValueChangeInfo&) { owner.reset(); }, "width",
                       KeyValueObservingOptionInitial | KeyValueObservingOptionNew);
    EXPECT_TRUE(watch.expired());
}

TEST(KeyValueObserving, OverriddenHooksSeeTheAnnouncedKeyOnly)
{
    Ref<TrackedShape> s = make<TrackedShape>();
    Recorder area;
    s->addObserver(area.callback(), "area");
    s->setWidth(2);
    EXPECT_EQ(s->hooked, (std::vector<std::string>{"will width", "did width"}));
    EXPECT_EQ(area.notices.size(), 1u);

    s->hooked.clear();
    s->baseWillChangeValueForKey("width");
    s->baseDidChangeValueForKey("width");
    EXPECT_TRUE(s->hooked.empty());
    EXPECT_EQ(area.notices.size(), 2u);
}

TEST(KeyValueObserving, IndexedAndSetMutationsReportTheElementsThatMove)
{
    Ref<Shape> s = make<Shape>();
    s->parts_ = {"a", "b", "c"};
    Recorder parts;
    s->addObserver(parts.callback(), "parts", oldAndNew);

    s->willChange(KeyValueChange::Insertion, {1}, "parts");
    s->parts_.insert(s->parts_.begin() + 1, Value("x"));
    s->didChange(KeyValueChange::Insertion, {1}, "parts");

    s->willChange(KeyValueChange::Removal, {0, 3}, "parts");
    s->parts_ = {"x", "b"};
    s->didChange(KeyValueChange::Removal, {0, 3}, "parts");

    ValueArray added{"b", "y"};
    s->willChangeValueForKey("parts", KeyValueSetMutation::Union, added);
    s->parts_.push_back("y");
    s->didChangeValueForKey("parts", KeyValueSetMutation::Union, added);

    ASSERT_EQ(parts.notices.size(), 3u);
    EXPECT_EQ(parts.notices[0].kind, KeyValueChange::Insertion);
    EXPECT_EQ(parts.notices[0].indexes, (std::vector<size_t>{1}));
    EXPECT_EQ(parts.notices[0].newValue, Value(ValueArray{"x"}));
    EXPECT_EQ(parts.notices[1].kind, KeyValueChange::Removal);
    EXPECT_EQ(parts.notices[1].oldValue, Value(ValueArray{"a", "c"}));
    EXPECT_EQ(parts.notices[2].kind, KeyValueChange::Insertion);
    EXPECT_EQ(parts.notices[2].newValue, Value(ValueArray{"y"}));
}

TEST(KeyValueCoding, CollectionOperators)
{
    auto shape = [](double w) {
        Ref<Shape> s = make<Shape>();
        s->width_ = w;
        return Value(Ref<Object>(s));
    };
    Ref<Shape> root = make<Shape>();
    root->parts_ = {shape(3), shape(1.5), Value(), shape(7)};
    Ref<Shape> empty = make<Shape>();

    struct Case {
        const VFObject* object;
        const char* path;
        Value expected;
    };
    const Case cases[] = {
        {root.get(), "parts.@count", 4},
        {root.get(), "parts.@sum.width", 11.5},
        {root.get(), "parts.@min.width", 1.5},
        {root.get(), "parts.@max.width", 7.0},
        {root.get(), "parts.@sum.height", 6.0},
        {empty.get(), "parts.@sum.width", 0},
        {empty.get(), "parts.@max.width", Value()},
        {empty.get(), "parts.@count", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->valueForKeyPath(c.path), c.expected) << c.path;

    EXPECT_EQ(valueForKeyPath(Value(ValueArray{2, 5, 1}), "@sum"), Value(8));
    EXPECT_EQ(valueForKeyPath(Value(ValueArray{"pear", "apple"}), "@min"), Value("apple"));
    ScopedLogCapture log;
    EXPECT_TRUE(root->valueForKeyPath("parts.@avg.width").isNull());
    EXPECT_TRUE(log.contains("@avg"));
}

} // namespace
