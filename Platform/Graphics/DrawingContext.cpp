#include "Platform/Graphics/DrawingContext.h"

#include "Platform/Graphics/GuiEnvironment.h"
#include "Platform/Graphics/QtBridge.h"

#include <QLinearGradient>
#include <QPdfWriter>
#include <QRadialGradient>

namespace zk {

namespace {

QGradientStops toQtStops(const std::vector<GradientStop>& stops)
{
    QGradientStops result;
    for (const GradientStop& s : stops)
        result.append({std::clamp(s.location, 0.0, 1.0), toQt(s.color)});
    return result;
}

// Three box blurs approximate a Gaussian; `radius` in pixels. Works on the
// premultiplied channels, so edges fade without dark fringes.
void boxBlur(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    int w = image.width(), h = image.height();
    std::vector<uint32_t> line(static_cast<size_t>(std::max(w, h)));
    auto blurLine = [&](auto get, auto set, int length) {
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < length; ++i)
                line[static_cast<size_t>(i)] = get(i);
            int sum[4] = {0, 0, 0, 0};
            int window = 2 * radius + 1;
            auto add = [&](int i, int sign) {
                if (i < 0 || i >= length)
                    return;
                uint32_t p = line[static_cast<size_t>(i)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += sign * static_cast<int>((p >> (8 * c)) & 0xff);
            };
            for (int i = -radius; i <= radius; ++i)
                add(i, 1);
            for (int i = 0; i < length; ++i) {
                uint32_t out = 0;
                for (int c = 0; c < 4; ++c)
                    out |= static_cast<uint32_t>(sum[c] / window) << (8 * c);
                set(i, out);
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        blurLine([&](int i) { return row[i]; }, [&](int i, uint32_t v) { row[i] = v; }, w);
    }
    for (int x = 0; x < w; ++x)
        blurLine([&](int i) { return reinterpret_cast<uint32_t*>(image.scanLine(i))[x]; },
                 [&](int i, uint32_t v) { reinterpret_cast<uint32_t*>(image.scanLine(i))[x] = v; }, h);
}

} // namespace

DrawingContext::DrawingContext(bool vector, double backingScale)
    : impl_(std::make_unique<Impl>()), vector_(vector), backingScale_(backingScale)
{
}

DrawingContext::~DrawingContext() = default;

void DrawingContext::begin(void* paintDevice)
{
    ensureGuiEnvironment();
    impl_->painter.begin(static_cast<QPaintDevice*>(paintDevice));
    impl_->painter.setRenderHint(QPainter::Antialiasing);
    impl_->painter.setRenderHint(QPainter::SmoothPixmapTransform);
    impl_->painter.setRenderHint(QPainter::TextAntialiasing);
}

void DrawingContext::end()
{
    if (impl_->painter.isActive())
        impl_->painter.end();
}

void DrawingContext::saveGState()
{
    impl_->painter.save();
    impl_->states.push_back(impl_->state());
}

void DrawingContext::restoreGState()
{
    if (impl_->states.size() < 2)
        return;  // unbalanced: keep the base state
    impl_->states.pop_back();
    impl_->painter.restore();
}

void DrawingContext::translate(double dx, double dy) { impl_->painter.translate(dx, dy); }
void DrawingContext::scale(double sx, double sy) { impl_->painter.scale(sx, sy); }
void DrawingContext::rotate(double radians) { impl_->painter.rotate(radians * 180 / M_PI); }
void DrawingContext::concat(const AffineTransform& t) { impl_->painter.setWorldTransform(toQt(t), true); }

AffineTransform DrawingContext::currentTransform() const { return fromQt(impl_->painter.worldTransform()); }

bool DrawingContext::mayShowRect(const Rect& r) const
{
    const QPaintDevice* device = impl_->painter.device();
    if (vector_ || !device)
        return true;
    QRectF pixels = impl_->painter.worldTransform().mapRect(toQt(r.standardized()));
    // A pixel of margin for antialiased edges.
    return pixels.right() >= -1 && pixels.bottom() >= -1 && pixels.left() <= device->width() + 1 &&
           pixels.top() <= device->height() + 1;
}

void DrawingContext::clipToRect(const Rect& r) { impl_->painter.setClipRect(toQt(r.standardized()), Qt::IntersectClip); }
void DrawingContext::clipToPath(const Path& p) { impl_->painter.setClipPath(p.impl().path, Qt::IntersectClip); }

void DrawingContext::setFillColor(const RGBAColor& c) { impl_->state().fill = toQt(c); }
void DrawingContext::setStrokeColor(const RGBAColor& c) { impl_->state().pen.setColor(toQt(c)); }
void DrawingContext::setLineWidth(double width) { impl_->state().pen.setWidthF(std::max(0.0, width)); }

void DrawingContext::setLineCap(LineCap cap)
{
    static const Qt::PenCapStyle styles[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
    impl_->state().pen.setCapStyle(styles[static_cast<int>(cap)]);
}

void DrawingContext::setLineJoin(LineJoin join)
{
    static const Qt::PenJoinStyle styles[] = {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin};
    impl_->state().pen.setJoinStyle(styles[static_cast<int>(join)]);
}

void DrawingContext::setLineDash(double phase, const std::vector<double>& lengths)
{
    QPen& pen = impl_->state().pen;
    bool usable = lengths.size() >= 2 && std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    if (!usable) {
        pen.setStyle(Qt::SolidLine);
        return;
    }
    // Qt counts dashes in line widths; ours are in points.
    double width = pen.widthF() > 0 ? pen.widthF() : 1;
    QList<qreal> pattern;
    for (double v : lengths)
        pattern.append(std::max(v, 0.0) / width);
    if (pattern.size() % 2)
        pattern.append(pattern.back());
    pen.setDashPattern(pattern);
    pen.setDashOffset(phase / width);
}

void DrawingContext::setAlpha(double alpha) { impl_->painter.setOpacity(std::clamp(alpha, 0.0, 1.0)); }

void DrawingContext::setShadow(Size offset, double blur, const RGBAColor& color)
{
    Impl::State& s = impl_->state();
    s.shadowOffset = {offset.width, offset.height};
    s.shadowBlur = std::max(0.0, blur);
    s.shadowColor = toQt(color);
}

namespace {

// Paints the shadow of `shape` (already outlined, in user space).
void drawShadow(DrawingContext::Impl& impl, const QPainterPath& shape, double backingScale)
{
    const auto& s = impl.state();
    if (s.shadowColor.alpha() == 0 || shape.isEmpty())
        return;
    QPainter& painter = impl.painter;
    if (s.shadowBlur <= 0) {
        painter.fillPath(shape.translated(s.shadowOffset), s.shadowColor);
        return;
    }
    QRectF area = shape.boundingRect().adjusted(-s.shadowBlur, -s.shadowBlur, s.shadowBlur, s.shadowBlur);
    double scale = backingScale * std::max(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
    QImage image(std::max(1, static_cast<int>(std::ceil(area.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(area.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter shadowPainter(&image);
        shadowPainter.setRenderHint(QPainter::Antialiasing);
        shadowPainter.scale(scale, scale);
        shadowPainter.translate(-area.topLeft());
        shadowPainter.fillPath(shape, s.shadowColor);
    }
    boxBlur(image, static_cast<int>(std::lround(s.shadowBlur * scale / 2)));
    painter.drawImage(area.translated(s.shadowOffset), image);
}

} // namespace

void DrawingContext::fillPath(const Path& p)
{
    drawShadow(*impl_, p.impl().path, backingScale_);
    impl_->painter.fillPath(p.impl().path, impl_->state().fill);
}

void DrawingContext::strokePath(const Path& p)
{
    const QPen& pen = impl_->state().pen;
    if (impl_->state().shadowColor.alpha() != 0) {
        QPainterPathStroker stroker(pen);
        drawShadow(*impl_, stroker.createStroke(p.impl().path), backingScale_);
    }
    impl_->painter.strokePath(p.impl().path, pen);
}

void DrawingContext::fillRect(const Rect& r)
{
    // The painter's own rect fill blends a rect on whole pixels as one run
    // of memory; elsewhere it covers the same pixels a rect path would.
    if (impl_->state().shadowColor.alpha() != 0) {
        fillPath(Path::rect(r));
        return;
    }
    impl_->painter.fillRect(toQt(r.standardized()), impl_->state().fill);
}
void DrawingContext::strokeRect(const Rect& r) { strokePath(Path::rect(r)); }

void DrawingContext::clearRect(const Rect& r)
{
    QPainter& painter = impl_->painter;
    auto mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(toQt(r.standardized()), Qt::transparent);
    painter.setCompositionMode(mode);
}

void DrawingContext::clearStrokePath(const Path& p)
{
    QPainter& painter = impl_->painter;
    auto mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.strokePath(p.impl().path, impl_->state().pen);
    painter.setCompositionMode(mode);
}

void DrawingContext::strokeLine(Point from, Point to)
{
    Path p;
    p.moveTo(from);
    p.lineTo(to);
    strokePath(p);
}

void DrawingContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end, const Rect& area)
{
    QLinearGradient gradient(toQt(start), toQt(end));
    gradient.setStops(toQtStops(stops));
    impl_->painter.fillRect(toQt(area.standardized()), gradient);
}

void DrawingContext::drawRadialGradient(const std::vector<GradientStop>& stops, Point center, double radius,
                                        const Rect& area)
{
    QRadialGradient gradient(toQt(center), radius);
    gradient.setStops(toQtStops(stops));
    impl_->painter.fillRect(toQt(area.standardized()), gradient);
}

void DrawingContext::drawImage(const Image& image, const Rect& rect)
{
    impl_->painter.drawImage(toQt(rect.standardized()), image.impl().image);
}

void DrawingContext::drawImage(const Image& image, const Rect& rect, const Rect& source)
{
    Rect pixels{source.origin.x * image.scale(), source.origin.y * image.scale(), source.size.width * image.scale(),
                source.size.height * image.scale()};
    impl_->painter.drawImage(toQt(rect.standardized()), image.impl().image, toQt(pixels.standardized()));
}

// Bitmap contexts

BitmapContext::BitmapContext(Size size, double scale) : BitmapContext(size, scale, RGBAColor::clear()) {}

BitmapContext::BitmapContext(Size size, double scale, const RGBAColor& background)
    : DrawingContext(false, scale > 0 ? scale : 1),
      image_(make<Image>(static_cast<int>(std::ceil(size.width * backingScale())),
                         static_cast<int>(std::ceil(size.height * backingScale())), backingScale(), background))
{
    // 72 dots per inch: text set in points fills as many units of user space.
    image_->impl().image.setDotsPerMeterX(2835);
    image_->impl().image.setDotsPerMeterY(2835);
    begin(static_cast<QPaintDevice*>(&image_->impl().image));
    DrawingContext::scale(backingScale(), backingScale());
}

BitmapContext::~BitmapContext() { end(); }

Ref<Image> BitmapContext::makeImage()
{
    end();
    return image_;
}

// Vector contexts

struct VectorContext::Writer {
    explicit Writer(const QString& path) : pdf(path) {}
    QPdfWriter pdf;
};

VectorContext::VectorContext(const std::string& path, Size pageSize, const std::string& title)
    : DrawingContext(true, 1)
{
    ensureGuiEnvironment();
    writer_ = std::make_unique<Writer>(QString::fromStdString(path));
    QPdfWriter& pdf = writer_->pdf;
    pdf.setTitle(QString::fromStdString(title));
    pdf.setCreator(QStringLiteral("Zarvik"));
    // One point a dot: the page's user space is in points, as on screen.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(pageSize.width, pageSize.height), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    begin(static_cast<QPaintDevice*>(&pdf));
}

VectorContext::~VectorContext() { finish(); }

void VectorContext::beginNewPage()
{
    if (!finished_)
        writer_->pdf.newPage();
}

bool VectorContext::finish()
{
    if (finished_)
        return true;
    finished_ = true;
    bool ok = impl().painter.isActive();
    end();
    return ok;
}

} // namespace zk
