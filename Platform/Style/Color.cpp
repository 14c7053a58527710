#include "Platform/Style/Color.h"

#include "Platform/Style/VSStyleAttribute.h"

#include <cmath>

namespace zk {

Color::Color(Model model, std::array<double, 3> components, double alpha)
    : model_(model), components_(components), alpha_(alpha)
{
    if (model_ == Model::White)
        components_[1] = components_[2] = 0;
}

Ref<Color> Color::withWhite(double white, double alpha)
{
    return make<Color>(Model::White, std::array<double, 3>{white, 0, 0}, alpha);
}

Ref<Color> Color::withRed(double red, double green, double blue, double alpha)
{
    return make<Color>(Model::RGB, std::array<double, 3>{red, green, blue}, alpha);
}

Ref<Color> Color::withHue(double hue, double saturation, double brightness, double alpha)
{
    return make<Color>(Model::HSB, std::array<double, 3>{hue, saturation, brightness}, alpha);
}

Ref<Color> Color::clearColor() { return withWhite(0, 0); }
Ref<Color> Color::whiteColor() { return withWhite(1, 1); }
Ref<Color> Color::blackColor() { return withWhite(0, 1); }

std::array<double, 3> Color::rgbComponents() const
{
    switch (model_) {
    case Model::White: return {components_[0], components_[0], components_[0]};
    case Model::RGB: return components_;
    case Model::HSB: break;
    }
    // Hue in turns (0...1) over six sectors of the colour wheel.
    double h = components_[0], s = components_[1], v = components_[2];
    h = (h - std::floor(h)) * 6;
    int sector = int(h) % 6;
    double f = h - std::floor(h);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

bool Color::isEqual(const Color& other) const
{
    return model_ == other.model_ && components_ == other.components_ && alpha_ == other.alpha_;
}

namespace {

const char* const componentKeys[3][3] = {
    {"white", nullptr, nullptr},
    {"red", "green", "blue"},
    {"hue", "saturation", "brightness"},
};

bool readUnit(const Value& plist, const char* key, double* out, Error* error)
{
    const Value& v = plist[key];
    if (!v.isInteger() && !v.isReal())
        return fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError, std::string("colour component \"") + key + "\" is missing or not a number");
    double d = v.doubleValue();
    if (!std::isfinite(d) || d < 0 || d > 1)
        return fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError, std::string("colour component \"") + key + "\" is outside 0...1");
    *out = d;
    return true;
}

} // namespace

Value Color::propertyListRepresentation() const
{
    ValueDictionary d;
    int m = int(model_);
    for (int i = 0; i < 3; ++i)
        if (componentKeys[m][i])
            d[componentKeys[m][i]] = components_[size_t(i)];
    d["alpha"] = alpha_;
    return d;
}

Ref<Color> Color::fromPropertyListRepresentation(const Value& plist, Error* error)
{
    if (!plist.isDictionary()) {
        fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError, "a colour is not a dictionary");
        return nullptr;
    }
    int found = -1;
    for (int m = 0; m < 3; ++m) {
        if (!plist.contains(componentKeys[m][0]))
            continue;
        if (found >= 0) {
            fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError, "a colour names more than one colour model");
            return nullptr;
        }
        found = m;
    }
    if (found < 0) {
        fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError, "a colour has no white, red or hue component");
        return nullptr;
    }
    std::array<double, 3> c{0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (componentKeys[found][i] && !readUnit(plist, componentKeys[found][i], &c[size_t(i)], error))
            return nullptr;
    double alpha = 1;
    if (plist.contains("alpha") && !readUnit(plist, "alpha", &alpha, error))
        return nullptr;
    return make<Color>(Model(found), c, alpha);
}

Ref<Color> Color::fromValue(const Value& value)
{
    return value.isObject() ? dynamicRefCast<Color>(value.objectValue()) : nullptr;
}

} // namespace zk
