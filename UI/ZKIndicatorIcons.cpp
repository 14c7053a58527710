#include "UI/ZKIndicatorIcons.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"

#include <algorithm>
#include <deque>
#include <tuple>

namespace zk {

namespace {

constexpr double iconSide = 11;
// Kinds × themes × this many scales.
constexpr size_t cachedScales = 4;

// A page with its top right corner folded down and three lines of text.
void drawNote(DrawingContext& c, bool lightTheme)
{
    const RGBAColor paper = lightTheme ? RGBAColor{1, 0.97, 0.78, 1} : RGBAColor{0.93, 0.9, 0.72, 1};
    const RGBAColor edge = lightTheme ? RGBAColor{0.55, 0.5, 0.3, 1} : RGBAColor{0.85, 0.82, 0.6, 1};
    Path page;
    page.moveTo({1.5, 0.5});
    page.lineTo({7, 0.5});
    page.lineTo({9.5, 3});
    page.lineTo({9.5, 10.5});
    page.lineTo({1.5, 10.5});
    page.closeSubpath();
    c.setFillColor(paper);
    c.fillPath(page);
    c.setStrokeColor(edge);
    c.setLineWidth(1);
    c.strokePath(page);
    Path fold;
    fold.moveTo({7, 0.5});
    fold.lineTo({7, 3});
    fold.lineTo({9.5, 3});
    c.strokePath(fold);
    c.setStrokeColor(edge.withAlpha(0.7));
    for (double y : {4.5, 6.5, 8.5})
        c.strokeLine({3, y}, {8, y});
}

// A round warning sign: an orange disc with an exclamation mark.
void drawIssue(DrawingContext& c, bool lightTheme)
{
    c.setFillColor(lightTheme ? RGBAColor{0.89, 0.42, 0.12, 1} : RGBAColor{0.97, 0.55, 0.25, 1});
    c.fillPath(Path::ellipse(Rect(0.5, 0.5, 10, 10)));
    c.setFillColor({1, 1, 1, 1});
    c.fillPath(Path::roundedRect(Rect(4.75, 2.25, 1.5, 4.5), 0.75));
    c.fillPath(Path::ellipse(Rect(4.6, 7.6, 1.8, 1.8)));
}

struct IconCache {
    using Key = std::tuple<ZKIndicatorIconKind, bool, double>;
    std::deque<std::pair<Key, Ref<Image>>> entries;  // oldest first
};

IconCache& iconCache()
{
    static IconCache* cache = new IconCache;  // main thread only
    return *cache;
}

} // namespace

Size indicatorIconSize() { return {iconSide, iconSide}; }

Ref<Image> indicatorIcon(ZKIndicatorIconKind kind, bool lightTheme, double scale)
{
    scale = scale > 0 ? scale : 1;
    IconCache& cache = iconCache();
    IconCache::Key key{kind, lightTheme, scale};
    for (const auto& [k, image] : cache.entries)
        if (k == key)
            return image;
    BitmapContext context(indicatorIconSize(), scale);
    if (kind == ZKIndicatorIconKind::Note)
        drawNote(context, lightTheme);
    else
        drawIssue(context, lightTheme);
    Ref<Image> image = context.makeImage();
    cache.entries.emplace_back(key, image);
    if (cache.entries.size() > 4 * cachedScales)
        cache.entries.pop_front();
    return image;
}

} // namespace zk
