#include "Platform/Graphics/Path.h"

#include "Platform/Graphics/QtBridge.h"

namespace zk {

Path::Path() : impl_(std::make_unique<Impl>()) {}
Path::~Path() = default;
Path::Path(const Path& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Path& Path::operator=(const Path& other)
{
    if (this != &other)
        *impl_ = *other.impl_;
    return *this;
}
Path::Path(Path&& other) noexcept : impl_(std::make_unique<Impl>())
{
    impl_.swap(other.impl_);
}
Path& Path::operator=(Path&& other) noexcept
{
    impl_.swap(other.impl_);
    return *this;
}

Path Path::rect(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius)
{
    Path p;
    Rect s = r.standardized();
    double limit = std::min(s.width(), s.height()) / 2;
    radius = std::clamp(radius, 0.0, limit);
    p.impl_->path.addRoundedRect(toQt(s), radius, radius);
    return p;
}

Path Path::ellipse(const Rect& r)
{
    Path p;
    p.impl_->path.addEllipse(toQt(r.standardized()));
    return p;
}

void Path::moveTo(Point p) { impl_->path.moveTo(toQt(p)); }
void Path::lineTo(Point p) { impl_->path.lineTo(toQt(p)); }
void Path::quadTo(Point c, Point e) { impl_->path.quadTo(toQt(c), toQt(e)); }
void Path::curveTo(Point c1, Point c2, Point e) { impl_->path.cubicTo(toQt(c1), toQt(c2), toQt(e)); }
void Path::closeSubpath() { impl_->path.closeSubpath(); }
void Path::addRect(const Rect& r) { impl_->path.addRect(toQt(r.standardized())); }
void Path::addPath(const Path& other) { impl_->path.addPath(other.impl_->path); }
bool Path::isEmpty() const { return impl_->path.isEmpty(); }
Rect Path::boundingRect() const { return fromQt(impl_->path.boundingRect()); }

bool Path::contains(Point p) const
{
    QPainterPath copy = impl_->path;
    copy.setFillRule(Qt::WindingFill);
    return copy.contains(toQt(p));
}

Path Path::transformed(const AffineTransform& t) const
{
    Path p;
    p.impl_->path = toQt(t).map(impl_->path);
    return p;
}

} // namespace zk
