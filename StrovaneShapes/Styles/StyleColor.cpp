#include "StrovaneShapes/Styles/StyleColor.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Graphics/Image.h"

#include <cmath>
#include <cstdlib>

namespace zk {

bool colorsEqual(const Color* a, const Color* b)
{
    if (!a || !b)
        return a == b;
    return a == b || a->isEqual(*b);
}

Ref<Color> colorInRGB(const Ref<Color>& color)
{
    if (!color || color->model() != Color::Model::White)
        return color;
    double w = color->components()[0];
    return Color::withRed(w, w, w, color->alpha());
}

namespace {

std::string componentText(double v)
{
    return VFXMLStringFromDouble(v);
}

double componentFrom(const Value& value)
{
    double d = value.isString() ? std::strtod(value.stringValue().c_str(), nullptr) : value.doubleValue();
    if (!(d >= 0))
        return 0;
    return d > 1 ? 1 : d;
}

} // namespace

Value colorPropertyList(const Color& color)
{
    ValueDictionary d;
    const auto& c = color.components();
    switch (color.model()) {
    case Color::Model::White:
        d["w"] = componentText(c[0]);
        break;
    case Color::Model::RGB:
        d["r"] = componentText(c[0]);
        d["g"] = componentText(c[1]);
        d["b"] = componentText(c[2]);
        break;
    case Color::Model::HSB:
        d["h"] = componentText(c[0]);
        d["s"] = componentText(c[1]);
        d["v"] = componentText(c[2]);
        break;
    }
    if (color.alpha() != 1)
        d["a"] = componentText(color.alpha());
    return Value(std::move(d));
}

Ref<Color> colorFromPropertyList(const Value& plist)
{
    if (!plist.isDictionary())
        return nullptr;
    double alpha = plist.contains("a") ? componentFrom(plist["a"]) : 1.0;
    if (plist.contains("w"))
        return Color::withWhite(componentFrom(plist["w"]), alpha);
    if (plist.contains("r") || plist.contains("g") || plist.contains("b"))
        return Color::withRed(componentFrom(plist["r"]), componentFrom(plist["g"]), componentFrom(plist["b"]), alpha);
    if (plist.contains("h"))
        return Color::withHue(componentFrom(plist["h"]), componentFrom(plist["s"]), componentFrom(plist["v"]), alpha);
    return nullptr;
}

namespace {

uint64_t byteOf(double component)
{
    double v = std::nearbyint(component * 255);
    if (!(v >= 0))
        return 0;
    return v > 255 ? 255 : uint64_t(v);
}

} // namespace

uint64_t colorHashFor(const Color& color)
{
    uint64_t h;
    if (color.model() == Color::Model::White) {
        h = 0;
        h = (h << 8) | byteOf(color.components()[0]);
    } else {
        h = 1;
        for (double c : color.rgbComponents())
            h = (h << 8) | byteOf(c);
    }
    return (h << 8) | byteOf(color.alpha());
}

bool isColorOpaque(const Color& color)
{
    return color.alpha() >= 1;
}

bool isSimilarToColor(const Color* a, const Color* b)
{
    if (!a || !b)
        return a == b;
    auto ca = a->rgbComponents(), cb = b->rgbComponents();
    for (int i = 0; i < 3; ++i)
        if (std::abs(ca[i] - cb[i]) > 0.02)
            return false;
    return std::abs(a->alpha() - b->alpha()) <= 0.02;
}

std::string similarColorName(const Color* color)
{
    struct Named {
        const char* name;
        double r, g, b;
    };
    static const Named names[] = {
        {"Black", 0, 0, 0},       {"White", 1, 1, 1},           {"Gray", 0.5, 0.5, 0.5},
        {"Light Gray", 0.75, 0.75, 0.75}, {"Dark Gray", 0.25, 0.25, 0.25}, {"Red", 1, 0, 0},
        {"Green", 0, 1, 0},       {"Blue", 0, 0, 1},            {"Cyan", 0, 1, 1},
        {"Magenta", 1, 0, 1},     {"Yellow", 1, 1, 0},          {"Orange", 1, 0.5, 0},
        {"Purple", 0.5, 0, 0.5},  {"Brown", 0.6, 0.4, 0.2},     {"Sky Blue", 0.4, 0.8, 1},
    };
    if (!color)
        return "Clear";
    auto c = color->rgbComponents();
    const Named* best = &names[0];
    double bestDistance = 1e9;
    for (const auto& n : names) {
        double d = (c[0] - n.r) * (c[0] - n.r) + (c[1] - n.g) * (c[1] - n.g) + (c[2] - n.b) * (c[2] - n.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = &n;
        }
    }
    return best->name;
}

DTColorStorage::DTColorStorage(Ref<Color> color) : color_(std::move(color)) {}

Ref<DTColorStorage> DTColorStorage::fromPropertyList(const Value& plist)
{
    for (const char* key : {"png", "tiff"}) {
        if (plist[key].isData()) {
            auto storage = make<DTColorStorage>(nullptr);
            storage->patternRepresentation_ = Value(ValueDictionary{{key, plist[key]}});
            return storage;
        }
    }
    return make<DTColorStorage>(colorFromPropertyList(plist));
}

DTColorStorage::DTColorStorage(Ref<Color> color, const Value&) : DTColorStorage(std::move(color)) {}

const Value& DTColorStorage::representation() const
{
    if (!representation_)
        representation_ = patternRepresentation_ ? *patternRepresentation_
                          : color_               ? colorPropertyList(*color_)
                                                 : Value(ValueDictionary{});
    return *representation_;
}

uint64_t DTColorStorage::colorHash() const
{
    if (!hashKnown_) {
        if (patternRepresentation_) {
            // A pattern hashes by the text of its form.
            Data form = propertyListData(*patternRepresentation_, PropertyListFormat::XML);
            colorHash_ = std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(form.data()), form.size()));
        } else {
            colorHash_ = color_ ? colorHashFor(*color_) : 0;
        }
        hashKnown_ = true;
    }
    return colorHash_;
}

uint64_t DTColorStorage::colorOpaqueValue() const
{
    if (colorOpaqueValue_ == 0) {
        bool opaque = color_ && isColorOpaque(*color_);
        if (patternRepresentation_) {
            // Opaque when every pixel of the 8 x 8 sample is.
            const Value& form = *patternRepresentation_;
            Ref<Image> sample = Image::decode(form["png"].isData() ? form["png"].dataValue() : form["tiff"].dataValue(), 1 << 24);
            opaque = sample != nullptr;
            for (int y = 0; sample && y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    opaque = opaque && (sample->pixel(x, y) >> 24) == 255;
        }
        colorOpaqueValue_ = opaque ? 2 : 1;
    }
    return colorOpaqueValue_;
}

} // namespace zk
