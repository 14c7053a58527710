// Source colouring and the console's display pieces, without their views.
#include "Ravlet/Console/ConsoleDisplay.h"
#include "Ravlet/Console/SourceTheme.h"

#include <gtest/gtest.h>

namespace zk::Ravlet::test {

namespace {

struct ThemeCounter : SourceThemeObserver {
    void sourceThemeChanged(const std::shared_ptr<const SourceTheme>& theme) override
    {
        ++count;
        lastWasDark = theme->isDark();
    }
    int count = 0;
    bool lastWasDark = false;
};

} // namespace

TEST(SourceTheme, ColourOfARunIsTheFirstClassInLookupOrder)
{
    const SourceThemeColors& c = SourceTheme::light()->colors();
    struct Case {
        std::set<std::string, std::less<>> classes;
        const Ref<VAColor>& expected;
        const char* name;
    };
    const Case cases[] = {
        {{"string", "keyword"}, c.keyword, "keyword"},
        {{"string", "subst"}, c.subst, "subst"},
        {{"class", "title"}, c.title, "title"},
        {{"literal", "params"}, c.params, "params"},
        {{}, c.text, "text"},
        {{"function"}, c.text, "text"},
        {{"Keyword"}, c.text, "text"},
        {{"unknown", "doctag"}, c.doctag, "doctag"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.colorForClasses(k.classes).get(), k.expected.get()) << k.name;
    EXPECT_STREQ(sourceClassName(SourceClass::class_), "class");
    EXPECT_STREQ(sourceClassName(SourceClass::function), "function");
}

TEST(SourceTheme, FontSizeNamesAreExact)
{
    EXPECT_EQ(SourceTheme::fontSizeForText("large"), SourceTheme::FontSize::large);
    EXPECT_EQ(SourceTheme::fontSizeForText("medium"), SourceTheme::FontSize::medium);
    EXPECT_EQ(SourceTheme::fontSizeForText("Large"), SourceTheme::FontSize::regular);
    EXPECT_EQ(SourceTheme::fontSizeForText(""), SourceTheme::FontSize::regular);
}

TEST(SourceTheme, ObserversAreToldOncePerRegistrationWhileAlive)
{
    auto twice = std::make_shared<ThemeCounter>();
    auto lapsed = std::make_shared<ThemeCounter>();
    SourceTheme::addWithObserver(twice);
    SourceTheme::addWithObserver(twice);
    SourceTheme::addWithObserver(lapsed);
    std::weak_ptr<ThemeCounter> gone = lapsed;
    lapsed.reset();

    SourceTheme::appearanceDidChange(true);
    EXPECT_EQ(twice->count, 2);
    EXPECT_TRUE(twice->lastWasDark);
    EXPECT_TRUE(SourceTheme::currentTheme()->isDark());
    EXPECT_TRUE(gone.expired());

    SourceTheme::appearanceDidChange(false);
    EXPECT_EQ(twice->count, 4);
    EXPECT_FALSE(SourceTheme::currentTheme()->isDark());
}

TEST(ConsoleDisplay, RowsArePinnedToTheBottom)
{
    EXPECT_EQ(consoleResultsTopInset(0, 0, 0, 300), 0);
    EXPECT_EQ(consoleResultsTopInset(6, 0, 120, 300), 180);
    EXPECT_EQ(consoleResultsTopInset(15, 0, 300, 300), 0);
    EXPECT_EQ(consoleResultsTopInset(20, 0, 400, 300), 0);
    EXPECT_STREQ(ConsoleWindowIdentifier, "com.varoworks.Ravlet.Console");
}

} // namespace zk::Ravlet::test
