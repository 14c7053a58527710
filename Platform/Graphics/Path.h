#pragma once
// A drawing path: subpaths of lines and curves in points. Copies are cheap
// (the outline is shared until one copy changes).

#include "Platform/Graphics/Geometry.h"

#include <memory>

namespace zk {

class Path {
public:
    Path();
    ~Path();
    Path(const Path& other);
    Path& operator=(const Path& other);
    Path(Path&&) noexcept;
    Path& operator=(Path&&) noexcept;

    static Path rect(const Rect& r);
    // Corners rounded by `radius`, clamped to half the shorter side.
    static Path roundedRect(const Rect& r, double radius);
    static Path ellipse(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    void closeSubpath();
    void addRect(const Rect& r);
    void addPath(const Path& other);

    bool isEmpty() const;
    Rect boundingRect() const;
    // Inside by the non-zero winding rule.
    bool contains(Point p) const;
    Path transformed(const AffineTransform& t) const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zk
