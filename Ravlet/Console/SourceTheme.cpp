#include "Ravlet/Console/SourceTheme.h"

#include "Platform/Foundation/UserDefaults.h"

namespace zk::Ravlet {

const char* sourceClassName(SourceClass sourceClass)
{
    switch (sourceClass) {
    case SourceClass::keyword: return "keyword";
    case SourceClass::string: return "string";
    case SourceClass::comment: return "comment";
    case SourceClass::doctag: return "doctag";
    case SourceClass::number: return "number";
    case SourceClass::regexp: return "regexp";
    case SourceClass::title: return "title";
    case SourceClass::subst: return "subst";
    case SourceClass::meta: return "meta";
    case SourceClass::attr: return "attr";
    case SourceClass::function: return "function";
    case SourceClass::params: return "params";
    case SourceClass::class_: return "class";
    case SourceClass::literal: return "literal";
    }
    return "";
}

Ref<VAColor> SourceThemeColors::colorForClasses(const std::set<std::string, std::less<>>& classes) const
{
    // "subst" before "string": a substitution inside a template string takes
    // its own colour.
    const std::pair<const char*, const Ref<VAColor> SourceThemeColors::*> order[] = {
        {"keyword", &SourceThemeColors::keyword}, {"subst", &SourceThemeColors::subst},
        {"string", &SourceThemeColors::string},   {"comment", &SourceThemeColors::comment},
        {"doctag", &SourceThemeColors::doctag},   {"number", &SourceThemeColors::number},
        {"regexp", &SourceThemeColors::regexp},   {"title", &SourceThemeColors::title},
        {"meta", &SourceThemeColors::meta},       {"attr", &SourceThemeColors::attr},
        {"params", &SourceThemeColors::params},   {"class", &SourceThemeColors::class_},
        {"literal", &SourceThemeColors::literal},
    };
    for (const auto& [name, color] : order)
        if (classes.count(std::string_view(name)))
            return this->*color;
    return text;
}

namespace {

Ref<VAColor> rgb(int red, int green, int blue) { return VAColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1); }

// The light and dark colour sets; the window library may replace the themes'
// looks, the lookup above is what stays fixed.
SourceThemeColors colorSet(bool dark)
{
    SourceThemeColors c;
    c.keyword = dark ? rgb(252, 95, 163) : rgb(155, 35, 147);
    c.string = dark ? rgb(252, 106, 93) : rgb(196, 26, 22);
    c.comment = dark ? rgb(108, 121, 134) : rgb(93, 108, 121);
    c.doctag = dark ? rgb(146, 161, 177) : rgb(74, 85, 96);
    c.number = dark ? rgb(208, 191, 105) : rgb(28, 0, 207);
    c.regexp = dark ? rgb(255, 129, 112) : rgb(196, 26, 22);
    c.title = dark ? rgb(103, 183, 164) : rgb(50, 109, 116);
    c.subst = dark ? rgb(255, 255, 255) : rgb(0, 0, 0);
    c.meta = dark ? rgb(253, 143, 63) : rgb(100, 56, 32);
    c.attr = dark ? rgb(161, 103, 230) : rgb(109, 121, 222);
    c.params = dark ? rgb(218, 186, 255) : rgb(57, 0, 160);
    c.class_ = dark ? rgb(93, 216, 255) : rgb(11, 79, 121);
    c.literal = dark ? rgb(252, 95, 163) : rgb(155, 35, 147);
    c.text = dark ? VAColor::colorWithWhite(0.9, 1) : VAColor::colorWithWhite(0, 1);
    c.defaultBackground = dark ? VAColor::colorWithWhite(0.12, 1) : VAColor::colorWithWhite(1, 1);
    c.warningBackground = dark ? rgb(70, 60, 20) : rgb(255, 251, 214);
    c.errorBackground = dark ? rgb(80, 30, 30) : rgb(255, 235, 235);
    c.selectionFill = dark ? rgb(40, 70, 110) : rgb(220, 235, 255);
    c.selectionBar = dark ? rgb(60, 120, 200) : rgb(60, 120, 220);
    c.resultsSeparator = VAColor::colorWithWhite(dark ? 0.3 : 0.85, 1);
    c.paneSeparator = VAColor::colorWithWhite(dark ? 0.25 : 0.8, 1);
    c.selectedTextBackground = dark ? rgb(60, 80, 110) : rgb(180, 215, 255);
    c.markedTextBackground = dark ? rgb(90, 80, 40) : rgb(255, 240, 170);
    return c;
}

// Main thread only, like the views that observe; the lists only grow.
std::vector<std::weak_ptr<SourceThemeObserver>>& observers()
{
    static std::vector<std::weak_ptr<SourceThemeObserver>> list;
    return list;
}

std::shared_ptr<const SourceTheme>& current()
{
    static std::shared_ptr<const SourceTheme> theme = SourceTheme::useDarkColors() ? SourceTheme::dark()
                                                                                   : SourceTheme::light();
    return theme;
}

} // namespace

std::shared_ptr<const SourceTheme> SourceTheme::light()
{
    static const std::shared_ptr<const SourceTheme> theme = std::make_shared<SourceTheme>(false, colorSet(false));
    return theme;
}

std::shared_ptr<const SourceTheme> SourceTheme::dark()
{
    static const std::shared_ptr<const SourceTheme> theme = std::make_shared<SourceTheme>(true, colorSet(true));
    return theme;
}

bool SourceTheme::useDarkColors()
{
    static const bool dark = UserDefaults::standardUserDefaults().boolForKey("RVLEditorDarkTheme");
    return dark;
}

SourceTheme::FontSize SourceTheme::fontSizeForText(std::string_view text)
{
    if (text == "medium")
        return FontSize::medium;
    if (text == "large")
        return FontSize::large;
    return FontSize::regular;
}

SourceTheme::FontSize SourceTheme::fontSize()
{
    static const FontSize size = fontSizeForText(UserDefaults::standardUserDefaults().stringForKey("RVLEditorFontSize"));
    return size;
}

std::shared_ptr<const SourceTheme> SourceTheme::currentTheme() { return current(); }

void SourceTheme::addWithObserver(const std::shared_ptr<SourceThemeObserver>& observer)
{
    observers().push_back(observer);
}

void SourceTheme::appearanceDidChange(bool isDark)
{
    current() = isDark ? dark() : light();
    // A snapshot: an observer may add observers while it is told.
    std::vector<std::weak_ptr<SourceThemeObserver>> snapshot = observers();
    for (const std::weak_ptr<SourceThemeObserver>& entry : snapshot)
        if (std::shared_ptr<SourceThemeObserver> observer = entry.lock())
            observer->sourceThemeChanged(current());
}

} // namespace zk::Ravlet
