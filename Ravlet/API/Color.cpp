#include "Ravlet/API/Color.h"

#include "Ravlet/API/Binding.h"

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_ENUMERATION(ColorSpace_GeneratedWrapper, "ColorSpace")

const EnumCases& ColorSpace_GeneratedWrapper::cases()
{
    static const EnumCases cases{{{0, "RGB"}, {1, "White"}, {2, "CMYK"}, {3, "HSB"}, {4, "Pattern"}, {5, "Named"}}};
    return cases;
}

RVL_DEFINE_SCRIPT_CLASS(ColorConstructor, ConstructorObject, nullptr)
RVL_DEFINE_PROXY_CLASS_WITH_CONSTRUCTOR(Color, VAColor, "Color", ColorConstructor)

namespace {

JSValueRef colorResult(Runtime& r, JSContextRef c, const Ref<VAColor>& color)
{
    return result(r, c, color ? NativeValue(Ref<zk::Object>(color)) : NativeValue());
}

// A class function reading `names.size()` numbers, the last one optional
// with 1.0 in its place.
ClassMembers::Call factory(const char* member, std::vector<const char*> names,
                           Ref<VAColor> (*make)(const std::vector<double>&))
{
    return [member, names = std::move(names), make](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
        std::vector<double> values;
        for (size_t i = 0; i + 1 < names.size(); ++i)
            values.push_back(number(r, c, argument(a, i, c), argumentContext(r, Color::classInfo(), member, names[i], i)));
        size_t last = names.size() - 1;
        values.push_back(optionalNumber(r, c, argument(a, last, c), 1.0,
                                        argumentContext(r, Color::classInfo(), member, names[last], last)));
        return colorResult(r, c, make(values));
    };
}

ClassMembers::Getter component(const char* name, double (VAColor::*read)() const)
{
    return [name, read](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
        VAColor& color = targetOf<VAColor>(receiver);
        ensureValidTarget(r, &color, Color::classInfo(), name);
        return result(c, (color.*read)());
    };
}

} // namespace

ClassMembers colorConstructorMembers()
{
    Table table("ColorConstructor", ColorConstructor::classInfo());
    static const std::pair<const char*, Ref<VAColor> (*)()> named[] = {
        {"black", &VAColor::blackColor},     {"darkGray", &VAColor::darkGrayColor}, {"lightGray", &VAColor::lightGrayColor},
        {"white", &VAColor::whiteColor},     {"gray", &VAColor::grayColor},         {"red", &VAColor::redColor},
        {"green", &VAColor::greenColor},     {"blue", &VAColor::blueColor},         {"cyan", &VAColor::cyanColor},
        {"yellow", &VAColor::yellowColor},   {"magenta", &VAColor::magentaColor},   {"orange", &VAColor::orangeColor},
        {"purple", &VAColor::purpleColor},   {"brown", &VAColor::brownColor},       {"clear", &VAColor::clearColor},
    };
    for (const auto& entry : named) {
        Ref<VAColor> (*make)() = entry.second;
        table.property(entry.first, classType(Color::classInfo()),
                       [make](Runtime& r, JSContextRef c, Ravlet::Object&) { return colorResult(r, c, make()); });
    }
    auto number = valueType("Number");
    auto optionalNumber = valueType("Number", true);
    table.function("RGB", {{"r", number}, {"g", number}, {"b", number}, {"a", optionalNumber}}, classType(Color::classInfo()),
                   factory("RGB", {"r", "g", "b", "a"},
                           [](const std::vector<double>& v) { return VAColor::colorWithRed(v[0], v[1], v[2], v[3]); }));
    table.function("HSB", {{"h", number}, {"s", number}, {"b", number}, {"a", optionalNumber}}, classType(Color::classInfo()),
                   factory("HSB", {"h", "s", "b", "a"},
                           [](const std::vector<double>& v) { return VAColor::colorWithHue(v[0], v[1], v[2], v[3]); }));
    table.function("White", {{"w", number}, {"a", optionalNumber}}, classType(Color::classInfo()),
                   factory("White", {"w", "a"},
                           [](const std::vector<double>& v) { return VAColor::colorWithWhite(v[0], v[1]); }));
    return table.build();
}

ClassMembers colorMembers()
{
    return Table("VAColor", Color::classInfo())
        .property("colorSpace", classType(ColorSpace_GeneratedWrapper::classInfo()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      VAColor& color = targetOf<VAColor>(receiver);
                      ensureValidTarget(r, &color, Color::classInfo(), "colorSpace");
                      return enumerationValue(r, c, ColorSpace_GeneratedWrapper::classInfo(),
                                              int64_t(color.colorSpace()));
                  })
        .property("white", valueType("Number"), component("white", &VAColor::whiteComponent))
        .property("red", valueType("Number"), component("red", &VAColor::redComponent))
        .property("green", valueType("Number"), component("green", &VAColor::greenComponent))
        .property("blue", valueType("Number"), component("blue", &VAColor::blueComponent))
        .property("hue", valueType("Number"), component("hue", &VAColor::hueComponent))
        .property("saturation", valueType("Number"), component("saturation", &VAColor::saturationComponent))
        .property("brightness", valueType("Number"), component("brightness", &VAColor::brightnessComponent))
        .property("alpha", valueType("Number"), component("alpha", &VAColor::alphaComponent))
        .function("blend", {{"otherColor", classType(Color::classInfo())}, {"fraction", valueType("Number")}},
                  classType(Color::classInfo(), true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      Ref<VAColor> other = target<VAColor>(r, c, argument(a, 0, c), Color::classInfo(),
                                                           argumentContext(r, Color::classInfo(), "blend", "otherColor", 0));
                      double f = number(r, c, argument(a, 1, c),
                                        argumentContext(r, Color::classInfo(), "blend", "fraction", 1));
                      return colorResult(r, c, targetOf<VAColor>(receiver).blendedColorWithFraction(f, *other));
                  })
        .build();
}

ClassMembers colorSpaceConstructorMembers()
{
    return enumerationConstructorMembers("_ColorSpace_GeneratedWrapperConstructor",
                                         ColorSpace_GeneratedWrapperConstructor::classInfo(),
                                         ColorSpace_GeneratedWrapper::classInfo(), ColorSpace_GeneratedWrapper::cases());
}

ClassMembers colorSpaceMembers()
{
    return Table("_ColorSpace_GeneratedWrapper", ColorSpace_GeneratedWrapper::classInfo()).build();
}

} // namespace zk::Ravlet
