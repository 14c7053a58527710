#include "Platform/Text/TextLayout.h"

#include "Platform/Graphics/QtBridge.h"
#include "Platform/Text/FontQt.h"

#include <QTextLayout>

namespace zk {

struct TextLayout::Impl {
    std::vector<Size> containers{Size{TextLayout::unlimited, TextLayout::unlimited}};
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    bool valid = false;
    std::unique_ptr<QTextLayout> layout;
    std::vector<LineFragment> fragments;
    std::vector<int> qtLineOfFragment;
    size_t firstUnlaid = 0;
};

TextLayout::TextLayout(AttributedString text) : impl_(std::make_unique<Impl>()), text_(std::move(text)) {}
TextLayout::~TextLayout() = default;

void TextLayout::setContainers(std::vector<Size> sizes)
{
    impl_->containers = std::move(sizes);
    impl_->valid = false;
}

void TextLayout::setAlignment(TextAlignment alignment)
{
    impl_->alignment = alignment;
    impl_->valid = false;
}

void TextLayout::setLineBreakMode(LineBreakMode mode)
{
    impl_->lineBreakMode = mode;
    impl_->valid = false;
}

void TextLayout::setText(AttributedString text)
{
    text_ = std::move(text);
    impl_->valid = false;
}

void TextLayout::ensureLayout() const
{
    Impl& d = *impl_;
    if (d.valid)
        return;
    d.valid = true;
    d.fragments.clear();
    d.qtLineOfFragment.clear();
    const std::u16string& units = text_.string();
    QString string = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    // Line separators and paragraph breaks both end a line in the layout.
    string.replace(QLatin1Char('\n'), QChar::LineSeparator);
    string.replace(QLatin1Char('\r'), QChar::LineSeparator);
    d.layout = std::make_unique<QTextLayout>(string, toQtFont(text_.attributesAt(0).font), pointMetricsDevice());
    QList<QTextLayout::FormatRange> formats;
    for (const AttributedString::Run& run : text_.runs()) {
        QTextCharFormat format;
        format.setFont(toQtFont(run.attributes.font));
        format.setForeground(toQt(run.attributes.color));
        format.setFontUnderline(run.attributes.underline);
        format.setFontStrikeOut(run.attributes.strikethrough);
        formats.append({static_cast<int>(run.range.location), static_cast<int>(run.range.length), format});
    }
    d.layout->setFormats(formats);
    QTextOption option;
    option.setUseDesignMetrics(true);
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    option.setAlignment(alignments[static_cast<int>(d.alignment)]);
    static const QTextOption::WrapMode wraps[] = {QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere,
                                                  QTextOption::NoWrap};
    option.setWrapMode(wraps[static_cast<int>(d.lineBreakMode)]);
    d.layout->setTextOption(option);

    d.layout->beginLayout();
    size_t container = 0;
    double y = 0;
    d.firstUnlaid = units.size();
    while (container < d.containers.size()) {
        QTextLine line = d.layout->createLine();
        if (!line.isValid())
            break;
        const Size& size = d.containers[container];
        double width = size.width >= unlimited ? 1e7 : size.width;
        line.setLineWidth(std::max(width, 0.0));
        double height = line.height();
        // A line that does not fit goes to the next container; an empty
        // container takes at least one line, so that layout always advances.
        while (y > 0 && y + height > d.containers[container].height) {
            if (++container == d.containers.size())
                break;
            y = 0;
        }
        if (container == d.containers.size()) {
            d.firstUnlaid = static_cast<size_t>(line.textStart());
            // Layout ends with this line: make it empty so it draws nothing.
            line.setNumColumns(0);
            break;
        }
        double containerWidth = d.containers[container].width >= unlimited ? line.naturalTextWidth() : d.containers[container].width;
        line.setPosition(QPointF(0, y));
        LineFragment fragment;
        fragment.container = container;
        fragment.characters = {static_cast<size_t>(line.textStart()), static_cast<size_t>(line.textLength())};
        fragment.rect = {0, y, containerWidth, height};
        fragment.usedRect = {line.naturalTextRect().x(), y, line.naturalTextWidth(), height};
        fragment.baseline = y + line.ascent();
        d.fragments.push_back(fragment);
        d.qtLineOfFragment.push_back(line.lineNumber());
        // A paragraph's line spacing is extra space after each of its lines.
        const auto& paragraph = text_.attributesAt(static_cast<size_t>(line.textStart())).paragraphStyle;
        y += height + (paragraph && paragraph->lineSpacing > 0 ? paragraph->lineSpacing : 0);
    }
    d.layout->endLayout();
}

const std::vector<LineFragment>& TextLayout::lineFragments() const
{
    ensureLayout();
    return impl_->fragments;
}

Rect TextLayout::usedRect(size_t container) const
{
    Rect result;
    for (const LineFragment& f : lineFragments())
        if (f.container == container)
            result = result.unionWith(f.usedRect.size.width > 0 ? f.usedRect : Rect(f.usedRect.origin.x, f.usedRect.origin.y, 0.001, f.usedRect.size.height));
    return result;
}

size_t TextLayout::firstUnlaidCharacterIndex() const
{
    ensureLayout();
    return impl_->firstUnlaid;
}

size_t TextLayout::characterIndex(size_t container, Point point, double* fraction) const
{
    ensureLayout();
    if (fraction)
        *fraction = 0;
    const LineFragment* best = nullptr;
    int bestLine = -1;
    for (size_t i = 0; i < impl_->fragments.size(); ++i) {
        const LineFragment& f = impl_->fragments[i];
        if (f.container != container)
            continue;
        // The first line below the point's top, or the last one.
        best = &f;
        bestLine = impl_->qtLineOfFragment[i];
        if (point.y < f.rect.maxY())
            break;
    }
    if (!best)
        return text_.length();
    QTextLine line = impl_->layout->lineAt(bestLine);
    size_t start = best->characters.location, end = best->characters.end();
    // Trailing separators and spaces belong to the line but have no place to click.
    while (end > start && (text_.string()[end - 1] == u'\n' || text_.string()[end - 1] == u'\r'))
        --end;
    if (start == end)
        return start;
    for (size_t i = start; i < end; ++i) {
        double x0 = line.cursorToX(static_cast<int>(i));
        double x1 = line.cursorToX(static_cast<int>(i + 1));
        if (point.x < std::max(x0, x1) || i + 1 == end) {
            if (fraction && x1 != x0)
                *fraction = std::clamp((point.x - std::min(x0, x1)) / std::abs(x1 - x0), 0.0, 1.0);
            return i;
        }
    }
    return end - 1;
}

std::vector<std::pair<size_t, Rect>> TextLayout::selectionRects(AttributedRange range) const
{
    ensureLayout();
    std::vector<std::pair<size_t, Rect>> rects;
    for (size_t i = 0; i < impl_->fragments.size(); ++i) {
        const LineFragment& f = impl_->fragments[i];
        size_t s = std::max(range.location, f.characters.location);
        size_t e = std::min(range.end(), f.characters.end());
        if (s >= e)
            continue;
        QTextLine line = impl_->layout->lineAt(impl_->qtLineOfFragment[i]);
        double x0 = line.cursorToX(static_cast<int>(s)), x1 = line.cursorToX(static_cast<int>(e));
        rects.push_back({f.container, Rect(std::min(x0, x1), f.rect.origin.y, std::abs(x1 - x0), f.rect.size.height)});
    }
    return rects;
}

void TextLayout::draw(DrawingContext& context, size_t container, Point origin) const
{
    ensureLayout();
    QPainter& painter = painterOf(context);
    for (size_t i = 0; i < impl_->fragments.size(); ++i) {
        if (impl_->fragments[i].container != container)
            continue;
        QTextLine line = impl_->layout->lineAt(impl_->qtLineOfFragment[i]);
        line.draw(&painter, toQt(origin));
    }
}

} // namespace zk
