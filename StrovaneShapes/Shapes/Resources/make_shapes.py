#!/usr/bin/python3
"""Writes Shapes.strovaneshapes, the definitions of the built-in loadable
shapes. Paths lie in the unit square centred on the origin (y downward);
each path is stored in the path property-list form of the diagram model:
{"elements": [{"op": 0|1|2|3, "points": ["{x, y}", ...]}], "lineWidth": 1}."""
import math
import os
import plistlib

K = 0.5522847498307936  # cubic control distance of a quarter circle


def fmt(x):
    text = repr(float(x))
    return text[:-2] if text.endswith(".0") else text


def point(p):
    return "{%s, %s}" % (fmt(p[0]), fmt(p[1]))


class Path:
    def __init__(self):
        self.elements = []

    def move(self, p):
        self.elements.append({"op": 0, "points": [point(p)]})
        return self

    def line(self, p):
        self.elements.append({"op": 1, "points": [point(p)]})
        return self

    def curve(self, c1, c2, p):
        self.elements.append({"op": 2, "points": [point(c1), point(c2), point(p)]})
        return self

    def close(self):
        self.elements.append({"op": 3})
        return self

    def plist(self):
        return {"elements": self.elements, "lineWidth": 1.0}


def polygon(points):
    path = Path().move(points[0])
    for p in points[1:]:
        path.line(p)
    return path.close()


def ellipse(path, cx, cy, rx, ry):
    kx, ky = K * rx, K * ry
    path.move((cx + rx, cy))
    path.curve((cx + rx, cy + ky), (cx + kx, cy + ry), (cx, cy + ry))
    path.curve((cx - kx, cy + ry), (cx - rx, cy + ky), (cx - rx, cy))
    path.curve((cx - rx, cy - ky), (cx - kx, cy - ry), (cx, cy - ry))
    path.curve((cx + kx, cy - ry), (cx + rx, cy - ky), (cx + rx, cy))
    return path.close()


def regular(count, start):
    return [(0.5 * math.cos(start + 2 * math.pi * i / count), 0.5 * math.sin(start + 2 * math.pi * i / count))
            for i in range(count)]


def cylinder():
    # Sides and the lower half of the bottom ellipse, with the whole top
    # ellipse drawn as a second subpath for the stroke.
    ry = 0.1
    outline = Path().move((-0.5, -0.4))
    outline.line((-0.5, 0.4))
    outline.curve((-0.5, 0.4 + K * ry), (-K * 0.5, 0.5), (0, 0.5))
    outline.curve((K * 0.5, 0.5), (0.5, 0.4 + K * ry), (0.5, 0.4))
    outline.line((0.5, -0.4))
    outline.curve((0.5, -0.4 - K * ry), (K * 0.5, -0.5), (0, -0.5))
    outline.curve((-K * 0.5, -0.5), (-0.5, -0.4 - K * ry), (-0.5, -0.4))
    outline.close()
    stroke = Path()
    stroke.elements = list(outline.elements)
    stroke.move((-0.5, -0.4))
    stroke.curve((-0.5, -0.4 + K * ry), (-K * 0.5, -0.3), (0, -0.3))
    stroke.curve((K * 0.5, -0.3), (0.5, -0.4 + K * ry), (0.5, -0.4))
    return outline, stroke


def think_bubble():
    # A cloud of eight bulges round an ellipse.
    path = Path()
    count = 8
    points = [(0.42 * math.cos(2 * math.pi * i / count), 0.42 * math.sin(2 * math.pi * i / count)) for i in range(count)]
    path.move(points[0])
    for i in range(count):
        a, b = points[i], points[(i + 1) % count]
        mid_angle = 2 * math.pi * (i + 0.5) / count
        bulge = (0.62 * math.cos(mid_angle), 0.62 * math.sin(mid_angle))
        c1 = (a[0] + (bulge[0] - a[0]) * 0.9, a[1] + (bulge[1] - a[1]) * 0.9)
        c2 = (b[0] + (bulge[0] - b[0]) * 0.9, b[1] + (bulge[1] - b[1]) * 0.9)
        path.curve(c1, c2, b)
    return path.close()


def definition(name, position, stroke, fill=None, text_bounds="{{0.1, 0.1}, {0.8, 0.8}}"):
    entry = {"ShapeName": name, "StrokePath": stroke.plist(), "TextBounds": text_bounds,
             "InspectorGroup": float(position)}
    if fill is not None:
        entry["FillPath"] = fill.plist()
    return entry


def main():
    half = 0.5
    cylinder_fill, cylinder_stroke = cylinder()
    shapes = [
        definition("Rectangle", 0, polygon([(-half, -half), (half, -half), (half, half), (-half, half)]),
                   text_bounds="{{0, 0}, {1, 1}}"),
        definition("Circle", 1, ellipse(Path(), 0, 0, half, half), text_bounds="{{0.15, 0.15}, {0.7, 0.7}}"),
        definition("Diamond", 2, polygon([(0, -half), (half, 0), (0, half), (-half, 0)]),
                   text_bounds="{{0.25, 0.25}, {0.5, 0.5}}"),
        definition("Triangle", 3, polygon([(0, -half), (half, half), (-half, half)]),
                   text_bounds="{{0.25, 0.5}, {0.5, 0.45}}"),
        definition("RightTriangle", 4, polygon([(-half, -half), (half, half), (-half, half)]),
                   text_bounds="{{0.05, 0.5}, {0.45, 0.45}}"),
        definition("Parallelogram", 5, polygon([(-0.3, -half), (half, -half), (0.3, half), (-half, half)]),
                   text_bounds="{{0.2, 0}, {0.6, 1}}"),
        definition("Hexagon", 6, polygon([(-half, 0), (-0.25, -half), (0.25, -half), (half, 0), (0.25, half), (-0.25, half)]),
                   text_bounds="{{0.2, 0.1}, {0.6, 0.8}}"),
        definition("Octagon", 7, polygon([(round(x, 12), round(y, 12)) for x, y in regular(8, math.pi / 8)]),
                   text_bounds="{{0.1, 0.1}, {0.8, 0.8}}"),
        definition("Cylinder", 8, cylinder_stroke, fill=cylinder_fill, text_bounds="{{0, 0.25}, {1, 0.7}}"),
        definition("Think Bubble", 9, think_bubble(), text_bounds="{{0.15, 0.2}, {0.7, 0.6}}"),
    ]
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Shapes.strovaneshapes")
    with open(path, "wb") as out:
        plistlib.dump({"shapes": shapes}, out, fmt=plistlib.FMT_XML, sort_keys=True)


if __name__ == "__main__":
    main()
