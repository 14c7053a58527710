#pragma once
// For the Qt-based sources of the platform libraries only: the Qt objects
// behind the drawing types. Never include this from a header.

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/RGBAColor.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace zk {

struct Path::Impl {
    QPainterPath path;
};

struct Image::Impl {
    QImage image;
};

struct DrawingContext::Impl {
    QPainter painter;
    struct State {
        QColor fill{Qt::black};
        QPen pen{QColor(Qt::black), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin};
        QPointF shadowOffset;
        double shadowBlur = 0;
        QColor shadowColor{Qt::transparent};
    };
    std::vector<State> states{State{}};
    State& state() { return states.back(); }
};

inline QRectF toQt(const Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
inline QPointF toQt(Point p) { return {p.x, p.y}; }
inline Rect fromQt(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline QColor toQt(const RGBAColor& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.alpha));
}
inline QTransform toQt(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
inline AffineTransform fromQt(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }
inline QPainter& painterOf(DrawingContext& context) { return context.impl().painter; }

} // namespace zk
