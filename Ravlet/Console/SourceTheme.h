#pragma once
// The colouring of script source text, without its views: the classes into
// which the highlighter sorts source text, the colour a run of text gets from
// the class names it carries, and the process-wide current theme with the
// observers that follow it.
//
// The window library owns the views; it registers its controllers as
// observers and tells the theme when the system's appearance changes. All of
// it serves the main thread; the settings are read from the user defaults
// once, on first use.

#include "Ravlet/API/VAColor.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

enum class SourceClass {
    keyword,
    string,
    comment,
    doctag,
    number,
    regexp,
    title,
    subst,
    meta,
    attr,
    function,
    params,
    class_,
    literal,
};

// "keyword" ... "literal": the class names the highlighter gives runs.
const char* sourceClassName(SourceClass sourceClass);

// A theme's colours: one per class but "function", then the window colours.
struct SourceThemeColors {
    Ref<VAColor> keyword, string, comment, doctag, number, regexp, title, subst, meta, attr, params, class_, literal;
    Ref<VAColor> defaultBackground, warningBackground, errorBackground, selectionFill, selectionBar, resultsSeparator,
        paneSeparator, text, selectedTextBackground, markedTextBackground;

    // The colour of a run carrying these class names: the first of keyword,
    // subst, string, comment, doctag, number, regexp, title, meta, attr,
    // params, class and literal that the set holds (exact names), else the
    // text colour. "function" has no colour of its own.
    Ref<VAColor> colorForClasses(const std::set<std::string, std::less<>>& classes) const;
};

class SourceTheme;

class SourceThemeObserver {
public:
    virtual ~SourceThemeObserver() = default;
    virtual void sourceThemeChanged(const std::shared_ptr<const SourceTheme>& theme) = 0;
};

class SourceTheme {
public:
    enum class FontSize { regular, medium, large };

    SourceTheme(bool dark, SourceThemeColors colors) : dark_(dark), colors_(std::move(colors)) {}

    static std::shared_ptr<const SourceTheme> light();
    static std::shared_ptr<const SourceTheme> dark();

    bool isDark() const { return dark_; }
    const SourceThemeColors& colors() const { return colors_; }

    // "RVLEditorDarkTheme" (false when absent), read once.
    static bool useDarkColors();
    // "RVLEditorFontSize": exactly "regular", "medium" or "large", else
    // regular; read once.
    static FontSize fontSize();
    static FontSize fontSizeForText(std::string_view text);

    // The theme in force: at first the dark theme when useDarkColors, else
    // the light one.
    static std::shared_ptr<const SourceTheme> currentTheme();
    // Adds an observer (held weakly; one added twice is told twice; lapsed
    // entries are skipped).
    static void addWithObserver(const std::shared_ptr<SourceThemeObserver>& observer);
    // An observed view's appearance changed: the matching theme becomes
    // current and every live observer is told, in the order they were added.
    static void appearanceDidChange(bool dark);

private:
    bool dark_;
    SourceThemeColors colors_;
};

} // namespace zk::Ravlet
