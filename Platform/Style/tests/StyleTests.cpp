#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSColorStyleAttribute.h"
#include "Platform/Style/VSNamedStyle.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zk;

namespace {

// Records what a style tells its owner or a listener.
struct Recorder : Object, VSStyleOwner {
    std::vector<std::string> events;
    void styleWillChange(VSStyle& style, const VSStyleChangedKeys& change) override { record("will", change); }
    void styleDidChange(VSStyle& style, const VSStyleChangedKeys& change) override { record("did", change); }
    void record(const std::string& kind, const VSStyleChangedKeys& change)
    {
        std::string e = kind;
        for (const auto& k : change)
            e += " " + k;
        events.push_back(e);
    }
};

class StyleTest : public ::testing::Test {
protected:
    RunLoop loop;
    Ref<UndoManager> undo = make<UndoManager>(&loop);
    Ref<VSColorStyleAttribute> fill = make<VSColorStyleAttribute>("fill", Color::withHue(0.604, 0.504, 0.999));
    Ref<VSStyleAttribute> indent = make<VSStyleAttribute>("indent", Value(0.0));
    Ref<VSStyleContext> context = make<VSStyleContext>(
        undo, nullptr, "namedStyles",
        std::vector<Ref<VSStyleAttribute>>{Ref<VSStyleAttribute>(fill), indent,
                                           Ref<VSStyleAttribute>(&VSStyleAttribute::backgroundColor())});

    Ref<VSStyle> style(std::vector<Ref<VSStyle>> cascade = {}) { return make<VSStyle>(context.get(), cascade); }
    double indentOf(const VSStyle& s) { return s.valueForAttribute(*indent).doubleValue(); }
};

TEST_F(StyleTest, ResolvesOwnValueThenNamedStylesThenCascadeThenDefault)
{
    Ref<VSStyle> base = style();
    Ref<VSStyle> task = style({base});
    Ref<VSNamedStyle> named = context->namedStyleList().addNamedStyle("Important", "", 0);
    Ref<VSStyle> item = style({task});
    item->setInheritedNamedStyles({named});

    EXPECT_EQ(indentOf(*item), 0.0) << "the attribute's default holds when no style sets it";
    base->setValue(1.0, *indent);
    EXPECT_EQ(indentOf(*item), 1.0);
    task->setValue(2.0, *indent);
    EXPECT_EQ(indentOf(*item), 2.0);
    named->setValue(3.0, *indent);
    EXPECT_EQ(indentOf(*item), 3.0) << "an inherited named style comes before the cascade";
    item->setValue(4.0, *indent);
    EXPECT_EQ(indentOf(*item), 4.0);
    EXPECT_EQ(item->styleDefiningAttribute(*indent), item.get());

    item->setValue(Value(), *indent);
    EXPECT_EQ(item->styleDefiningAttribute(*indent), named.get());
    EXPECT_FALSE(item->hasLocallyDefinedAttributes());
}

TEST_F(StyleTest, FirstCascadeStyleWinsAndCyclesResolveToTheDefault)
{
    Ref<VSStyle> completed = style(), resource = style();
    completed->setValue(1.0, *indent);
    resource->setValue(2.0, *indent);
    Ref<VSStyle> item = style({completed, resource});
    EXPECT_EQ(indentOf(*item), 1.0);
    item->setCascadeStyles({resource, completed});
    EXPECT_EQ(indentOf(*item), 2.0);

    Ref<VSStyle> a = style(), b = style({a});
    a->setCascadeStyle(b);
    EXPECT_EQ(indentOf(*a), 0.0);
    EXPECT_EQ(a->styleDefiningAttribute(*indent), nullptr);
    a->setCascadeStyle(nullptr);  // breaks the reference cycle
}

TEST_F(StyleTest, ColourAttributesCompareByComponents)
{
    Ref<VSStyle> s = style();
    EXPECT_TRUE(s->colorForAttribute(*fill)->isEqual(*Color::withHue(0.604, 0.504, 0.999)));
    auto owner = make<Recorder>();
    s->setOwner(owner.get(), "style");
    s->setValue(Color::withWhite(0, 0.03)->toValue(), *fill);
    s->setValue(Color::withWhite(0, 0.03)->toValue(), *fill);
    EXPECT_EQ(owner->events.size(), 2u) << "an equal colour in a new object is no change";
}

TEST_F(StyleTest, OwnerHearsOwnChangesAndListenersHearInheritedOnes)
{
    Ref<VSStyle> base = style();
    Ref<VSStyle> item = style({base});
    auto owner = make<Recorder>();
    auto listener = make<Recorder>();
    item->setOwner(owner.get(), "style");
    item->addListener(listener.get());
    EXPECT_EQ(item->owner().get(), owner.get());
    EXPECT_EQ(item->containerKey(), "style");

    item->setValue(5.0, *indent);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"will indent", "did indent"}));
    item->setValue(5.0, *indent);
    EXPECT_EQ(owner->events.size(), 2u) << "an unchanged value tells no one";

    base->setValue(Color::blackColor()->toValue(), *fill);
    EXPECT_EQ(owner->events.size(), 2u) << "the owner hears only its own style";
    EXPECT_EQ(listener->events, (std::vector<std::string>{"will indent", "did indent", "will fill", "did fill"}));

    item->removeListener(listener.get());
    base->setValue(Value(), *fill);
    EXPECT_EQ(listener->events.size(), 4u);

    owner.reset();
    item->setValue(6.0, *indent);  // an owner that is gone is not called
    EXPECT_EQ(item->owner(), nullptr);
}

TEST_F(StyleTest, EditsUndoAndRedoOnlyWhileUndoIsEnabled)
{
    Ref<VSStyle> base = style(), other = style();
    Ref<VSNamedStyle> named = context->namedStyleList().addNamedStyle("N", "n1", 0);
    Ref<VSStyle> s = style({base});

    s->setValue(1.0, *indent);
    undo->undo();
    EXPECT_EQ(indentOf(*s), 1.0) << "a style without undo registers nothing";
    EXPECT_EQ(s->undoManagerIfUndoIsEnabled(), nullptr);

    s->enableUndo();
    EXPECT_EQ(s->undoManagerIfUndoIsEnabled(), undo.get());
    s->setValue(2.0, *indent);
    loop.runOneTurn();
    s->setCascadeStyles({other});
    loop.runOneTurn();
    s->setInheritedNamedStyles({named});
    loop.runOneTurn();
    s->removeLocallyDefinedAttributesAndInheritedNamedStyles();
    loop.runOneTurn();

    undo->undo();
    EXPECT_EQ(indentOf(*s), 2.0);
    EXPECT_EQ(s->inheritedNamedStyles().size(), 1u);
    undo->undo();
    EXPECT_TRUE(s->inheritedNamedStyles().empty());
    undo->undo();
    EXPECT_EQ(s->cascadeStyles(), std::vector<Ref<VSStyle>>{base});
    undo->undo();
    EXPECT_EQ(indentOf(*s), 1.0);
    undo->redo();
    EXPECT_EQ(indentOf(*s), 2.0);

    undo->removeAllActions();
    undo->disableUndoRegistration();
    s->setValue(3.0, *indent);
    undo->enableUndoRegistration();
    EXPECT_FALSE(undo->canUndo()) << "a change made while registration was off has no undo step";
}

TEST_F(StyleTest, PropertyListRoundTripKeepsValuesAndNamedStyles)
{
    Ref<VSNamedStyle> named = context->namedStyleList().addNamedStyle("Important", "imp", 0);
    Ref<VSStyle> s = style();
    s->setValue(Color::withHue(0.5, 1, 1, 0.05)->toValue(), *fill);
    s->setValue(Color::withRed(0.2, 0.2, 0.2)->toValue(), VSStyleAttribute::backgroundColor());
    s->setValue(7.5, *indent);
    s->setInheritedNamedStyles({named});

    Value plist = s->newPropertyListRepresentationIncludingInheritedStyles(true);
    Error error;
    auto data = propertyListData(plist, PropertyListFormat::Binary, &error);
    ASSERT_TRUE(data) << error.description();
    auto back = propertyListFromData(*data, &error);
    ASSERT_TRUE(back) << error.description();
    Ref<VSStyle> copy = VSStyle::withPropertyListRepresentation(*back, context.get(), {}, true, &error);
    ASSERT_TRUE(copy) << error.description();

    EXPECT_EQ(copy->locallyDefinedValues().size(), 3u);
    for (const auto& [key, value] : s->locallyDefinedValues())
        EXPECT_TRUE(styleValuesEqual(copy->localValueForAttributeKey(key), value)) << key;
    EXPECT_EQ(copy->colorForAttribute(*fill)->model(), Color::Model::HSB);
    EXPECT_EQ(copy->inheritedNamedStyles(), std::vector<Ref<VSNamedStyle>>{named});
    EXPECT_FALSE(s->newPropertyListRepresentationIncludingInheritedStyles(false).contains("inheritedNamedStyles"));
}

TEST_F(StyleTest, ReadingWithoutRedundantValuesDropsWhatTheCascadeGives)
{
    Ref<VSStyle> base = style();
    base->setValue(2.0, *indent);
    ValueDictionary attributes{{"indent", 2.0}, {"fill", Color::withWhite(1)->propertyListRepresentation()},
                               {"no-such-attribute", 1}};
    Value plist = ValueDictionary{{"attributes", attributes}, {"inheritedNamedStyles", ValueArray{"gone"}}};

    Error error;
    Ref<VSStyle> lean = VSStyle::withPropertyListRepresentation(plist, context.get(), {base}, false, &error);
    ASSERT_TRUE(lean) << error.description();
    EXPECT_EQ(lean->localValueForAttribute(*indent), Value()) << "equal to the cascade's value";
    EXPECT_FALSE(lean->localValueForAttribute(*fill).isNull());
    EXPECT_TRUE(lean->inheritedNamedStyles().empty()) << "an identifier the context lacks is skipped";

    Ref<VSStyle> full = VSStyle::withPropertyListRepresentation(plist, context.get(), {base}, true, &error);
    EXPECT_EQ(full->localValueForAttribute(*indent), Value(2.0));
}

TEST_F(StyleTest, MalformedPropertyListsAreRefusedWithAReason)
{
    struct Case {
        const char* what;
        Value plist;
    };
    const Case cases[] = {
        {"not a dictionary", Value("style")},
        {"attributes not a dictionary", ValueDictionary{{"attributes", ValueArray{}}}},
        {"named styles not an array", ValueDictionary{{"inheritedNamedStyles", "imp"}}},
        {"identifier not a text", ValueDictionary{{"inheritedNamedStyles", ValueArray{1}}}},
        {"number attribute given a text", ValueDictionary{{"attributes", ValueDictionary{{"indent", "wide"}}}}},
        {"colour out of range", ValueDictionary{{"attributes", ValueDictionary{{"fill", ValueDictionary{{"white", 1.5}}}}}}},
        {"colour of two models", ValueDictionary{{"attributes", ValueDictionary{{"fill", ValueDictionary{{"white", 1}, {"red", 1}}}}}}},
        {"colour missing a component", ValueDictionary{{"attributes", ValueDictionary{{"fill", ValueDictionary{{"red", 1}, {"green", 1}}}}}}},
        {"colour not a dictionary", ValueDictionary{{"attributes", ValueDictionary{{"fill", "red"}}}}},
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(VSStyle::withPropertyListRepresentation(c.plist, context.get(), {}, true, &error)) << c.what;
        EXPECT_EQ(error.domain, VSStyleErrorDomain) << c.what;
        EXPECT_FALSE(error.localizedDescription.empty()) << c.what;
    }
}

TEST_F(StyleTest, MergeSetStyleAndFlattening)
{
    Ref<VSNamedStyle> n1 = context->namedStyleList().addNamedStyle("A", "a", 0);
    Ref<VSNamedStyle> n2 = context->namedStyleList().addNamedStyle("B", "b", 1);
    Ref<VSStyle> base = style();
    base->setValue(Color::blackColor()->toValue(), *fill);
    Ref<VSStyle> s = style({base});
    s->setValue(1.0, *indent);
    s->setInheritedNamedStyles({n1});

    Ref<VSStyle> other = style();
    other->setValue(2.0, *indent);
    other->setInheritedNamedStyles({n2, n1});
    s->mergeStyle(*other);
    EXPECT_EQ(indentOf(*s), 2.0);
    EXPECT_EQ(s->inheritedNamedStyles(), (std::vector<Ref<VSNamedStyle>>{n1, n2}));

    Ref<VSStyle> plain = style();
    s->setStyle(*plain);
    EXPECT_FALSE(s->hasLocallyDefinedAttributes());
    EXPECT_TRUE(s->inheritedNamedStyles().empty());
    EXPECT_EQ(s->cascadeStyles(), std::vector<Ref<VSStyle>>{base}) << "setStyle keeps the cascade";

    Ref<VSStyle> flat = s->newFlattenedStyle();
    EXPECT_TRUE(flat->cascadeStyles().empty());
    EXPECT_TRUE(flat->colorForAttribute(*fill)->isEqual(*Color::blackColor()));
}

TEST_F(StyleTest, NamedStyleListKeepsIdentifiersUniqueAndMovesInOrder)
{
    VSNamedStyleList& list = context->namedStyleList();
    Ref<VSNamedStyle> a = list.addNamedStyle("A", "a", 0);
    Ref<VSNamedStyle> b = list.addNamedStyle("B", "b", 5);
    Ref<VSNamedStyle> c = list.addNamedStyle("C", "", 0);
    EXPECT_EQ(list.addNamedStyle("again", "a", 0), nullptr);
    EXPECT_FALSE(c->identifier().empty());
    EXPECT_EQ(list.namedStyles(), (std::vector<Ref<VSNamedStyle>>{c, a, b}));
    list.moveNamedStyles({c}, 2);
    EXPECT_EQ(list.namedStyles(), (std::vector<Ref<VSNamedStyle>>{a, b, c}));
    list.removeFromNamedStylesAtIndex(0);
    list.removeFromNamedStylesAtIndex(9);
    EXPECT_EQ(list.namedStyleWithIdentifier("a"), nullptr);
    EXPECT_EQ(list.namedStyleWithName("B"), b);
}

TEST_F(StyleTest, InvalidatingTheContextAnnouncesItAndStopsUndo)
{
    int posted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(VSStyleContextWillInvalidate, context.get(),
                                                                 [&](const Notification&) { ++posted; });
    Ref<VSStyle> s = style();
    s->enableUndo();
    context->namedStyleList().addNamedStyle("A", "a", 0);
    context->invalidate();
    context->invalidate();
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(context->isInvalidated());
    EXPECT_TRUE(context->namedStyleList().namedStyles().empty());
    EXPECT_EQ(s->undoManagerIfUndoIsEnabled(), nullptr);
}

struct Source : Object, VSStyleContextApplicationDefinedStyleDataSource {
    std::vector<Ref<VSStyle>> styles;
    unsigned applicationDefinedStyleCountForStyleContext(VSStyleContext&) override { return unsigned(styles.size()); }
    Ref<VSStyle> styleContextApplicationDefinedStyleAtIndex(VSStyleContext&, unsigned index) override { return styles.at(index); }
    std::string styleContextNameForApplicationDefinedStyle(VSStyleContext&, VSStyle&) override { return "Whole Document"; }
    bool styleContextShouldAllowUserEdits(VSStyleContext&) override { return true; }
    bool styleContextShouldMaintainSyncState(VSStyleContext&) override { return false; }
};

TEST_F(StyleTest, DataSourceIsAskedWhileItLives)
{
    auto source = make<Source>();
    source->styles = {style(), style()};
    context->setApplicationDefinedStyleDataSource(source.get());
    EXPECT_EQ(context->applicationDefinedStyles(), source->styles);
    EXPECT_EQ(context->nameForApplicationDefinedStyle(*source->styles[0]), "Whole Document");
    source.reset();
    EXPECT_TRUE(context->applicationDefinedStyles().empty());
}

TEST(ColorTest, ConvertsHueSaturationBrightnessToRGB)
{
    struct Case {
        double h, s, b;
        std::array<double, 3> rgb;
    };
    const Case cases[] = {
        {0, 1, 1, {1, 0, 0}}, {1.0 / 3, 1, 1, {0, 1, 0}}, {2.0 / 3, 1, 1, {0, 0, 1}},
        {0.5, 0.5, 0.5, {0.25, 0.5, 0.5}}, {0.25, 0, 0.4, {0.4, 0.4, 0.4}}, {1, 1, 1, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        auto rgb = Color::withHue(c.h, c.s, c.b)->rgbComponents();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.rgb[i], 1e-12) << c.h << " " << c.s << " " << c.b << " component " << i;
    }
    EXPECT_FALSE(Color::withWhite(1)->isEqual(*Color::withRed(1, 1, 1))) << "equality keeps the model";
}

} // namespace
