#pragma once
// A drawing context: the state and operations of a 2-D painter (paths,
// fills, strokes, dashes, gradients, clipping, transforms, images), over a
// bitmap or a vector page. Coordinates are points with y growing downwards;
// a bitmap context at scale 2 maps one point to two pixels.
//
// The graphics state (colours, line attributes, transform, clip, alpha,
// shadow) is saved and restored as a stack. Text is drawn by the text
// library's layouts, which reach the painter through QtBridge.h.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"

#include <memory>
#include <string>
#include <vector>

namespace zk {

class Image;
class Path;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct GradientStop {
    double location;  // 0...1
    RGBAColor color;
};

class DrawingContext {
public:
    virtual ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // True for PDF and print output, where layers draw paths instead of
    // reusing their screen bitmaps.
    bool isVectorContext() const { return vector_; }
    // Device pixels per point (1 for vector output).
    double backingScale() const { return backingScale_; }

    void saveGState();
    void restoreGState();

    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform currentTransform() const;
    // False when `r` (user space) lies wholly outside the bitmap, so that
    // drawing it could change no pixel; always true for vector output,
    // whose pages keep everything drawn. The clip is not consulted.
    bool mayShowRect(const Rect& r) const;

    void clipToRect(const Rect& r);
    void clipToPath(const Path& p);

    void setFillColor(const RGBAColor& c);
    void setStrokeColor(const RGBAColor& c);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Dash lengths in points, alternating on and off; empty for a solid line.
    void setLineDash(double phase, const std::vector<double>& lengths);
    // Multiplies every later drawing's alpha.
    void setAlpha(double alpha);
    // Later fills and strokes cast a shadow, offset in points and blurred by
    // `blur` points; a clear colour turns it off.
    void setShadow(Size offset, double blur, const RGBAColor& color);

    void fillPath(const Path& p);
    void strokePath(const Path& p);
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clearRect(const Rect& r);
    // Erases what a stroke of the path with the current line width covers.
    void clearStrokePath(const Path& p);
    void strokeLine(Point from, Point to);
    // Fills the current clip (intersected with `area`) with a gradient.
    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end, const Rect& area);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point center, double radius, const Rect& area);
    // The image scaled into `rect`; `source` (in image points) picks a part.
    void drawImage(const Image& image, const Rect& rect);
    void drawImage(const Image& image, const Rect& rect, const Rect& source);

    struct Impl;
    Impl& impl() { return *impl_; }

protected:
    DrawingContext(bool vector, double backingScale);
    void begin(void* paintDevice);  // a QPaintDevice
    void end();

private:
    std::unique_ptr<Impl> impl_;
    bool vector_;
    double backingScale_;
};

// A context drawing into a new transparent bitmap of `size` points at
// `scale` pixels per point.
class BitmapContext final : public DrawingContext {
public:
    BitmapContext(Size size, double scale);
    // A bitmap filled with `background` to begin with.
    BitmapContext(Size size, double scale, const RGBAColor& background);
    ~BitmapContext() override;
    // Finishes drawing and hands over the image; the context draws no more.
    Ref<Image> makeImage();

private:
    Ref<Image> image_;
};

// A context writing a PDF file, page by page, with pages of `pageSize` points.
class VectorContext final : public DrawingContext {
public:
    VectorContext(const std::string& path, Size pageSize, const std::string& title = {});
    ~VectorContext() override;
    void beginNewPage();
    // Finishes the file; false when it could not be written.
    bool finish();

private:
    struct Writer;
    std::unique_ptr<Writer> writer_;
    bool finished_ = false;
};

} // namespace zk
