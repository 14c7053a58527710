#pragma once
// The plane geometry that the Point, Size and Rect script classes hold: a
// point, a size and an axis-aligned rectangle of doubles, and the rectangle
// operations their members answer with.
//
// A rectangle is kept exactly as given (a negative width or height stays
// negative); every operation below works on the area it covers, that is on
// its standardized form. The null rectangle (origin at +infinity, size 0) is
// what two rectangles that do not meet intersect in.

namespace zk::Ravlet {

struct PointValue {
    double x = 0;
    double y = 0;
};

struct SizeValue {
    double width = 0;
    double height = 0;
};

struct RectValue {
    PointValue origin;
    SizeValue size;

    static RectValue null();
    // The rectangle that the infinite-rectangle test recognises.
    static RectValue infinite();

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    bool isNull() const;
    bool isEmpty() const;
    bool isInfinite() const;
    RectValue standardized() const;
    RectValue integral() const;
    RectValue insetBy(double dx, double dy) const;
    RectValue offsetBy(double dx, double dy) const;
    RectValue unionWith(const RectValue& other) const;
    RectValue intersection(const RectValue& other) const;
    bool containsRect(const RectValue& other) const;
    // Minimum edges inside, maximum edges outside.
    bool containsPoint(const PointValue& point) const;
    bool intersects(const RectValue& other) const;
};

bool operator==(const RectValue& a, const RectValue& b);

} // namespace zk::Ravlet
