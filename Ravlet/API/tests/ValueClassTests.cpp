// Data, Version, Color and ColorSpace from script.
#include "Ravlet/API/tests/BuiltInFixture.h"

#include "Ravlet/API/VAColor.h"
#include "Ravlet/API/VFVersionNumber.h"

namespace zk::Ravlet::test {

TEST_F(ScriptAPITest, DataTextAndBase64)
{
    expectTexts({
        {"var d = Data.fromString(''); [d.length, d.toString() === '', d.toBase64() === '']", "0,true,true"},
        // U+00E9 takes two bytes in UTF-8.
        {"var d = Data.fromString('\\u00e9'); [d.length, d.toString() === '\\u00e9']", "2,true"},
        // "hello" in Base64 (RFC 4648).
        {"var d = Data.fromBase64('aGVsbG8='); [d.length, d.toString()]", "5,hello"},
        {"Data.fromString('hello').toBase64()", "aGVsbG8="},
        {"var s = 'caf\\u00e9 \\ud83d\\ude00 x'; Data.fromBase64(Data.fromString(s).toBase64()).toString() === s", "true"},
        {"Data.fromBase64('//4=').toBase64()", "//4="},
        {"var d = Data.fromString('abc'); var o = d.toObject; [o.length, o.toString(), o === d]", "3,abc,false"},
        {"Data.fromString('abc')", "[object Data]"},
    });
    expectMessages({
        {"Data.fromBase64('aGVs bG8=')", "Unable to convert string to data."},
        {"Data.fromBase64('@@@@')", "Unable to convert string to data."},
        // FF FE is no UTF-8.
        {"Data.fromBase64('//4=').toString()", "Unable to convert data to string."},
        {"Data.fromString(null)", "Function Data.fromString argument \"string\" at index 0 requires a non-null value"},
        {"Data.fromString(3)",
         "Function Data.fromString argument \"string\" at index 0 requires a String, but was passed value of type Number"},
    });
    // Data objects come only from its class functions and other members.
    EXPECT_NE(message("new Data()"), "no error");
}

TEST_F(ScriptAPITest, VersionComparisons)
{
    expectTexts({
        {"new Version('01.2.0').versionString", "1.2"},
        {"var a = new Version('1.2'), b = new Version('1.2.0'); [a.equals(b), a.atLeast(b), a.isAfter(b), a.isBefore(b)]",
         "true,true,false,false"},
        {"var a = new Version('1.10'), b = new Version('1.9'); [a.equals(b), a.atLeast(b), a.isAfter(b), a.isBefore(b)]",
         "false,true,true,false"},
        {"new Version('2').isBefore(new Version('2.0.1'))", "true"},
        {"new Version('3')", "[object Version]"},
    });
    expectMessages({
        {"new Version('1..2')", "The string \"1..2\" is not a valid version string."},
        {"new Version(' 1')", "The string \" 1\" is not a valid version string."},
        // A component beyond 2^64 - 1 is refused rather than wrapped.
        {"new Version('18446744073709551616')", "The string \"18446744073709551616\" is not a valid version string."},
        {"new Version()", "Version constructor argument \"versionString\" at index 0 requires a non-null value"},
        {"new Version(1)",
         "Version constructor argument \"versionString\" at index 0 requires a String, but was passed value of type Number"},
        {"new Version('1').atLeast(Color.red)",
         "Function Version.atLeast argument \"version\" at index 0 requires a value of type Version, but was given a value of type Color"},
    });
}

TEST(VersionNumberCopy, StartsFromTheOriginalText)
{
    Ref<VFVersionNumber> source = VFVersionNumber::withVersionString("1.02.0");
    Ref<VersionNumber> copy = VersionNumber::withVersionNumber(source.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->originalVersionString(), "1.02.0");
    EXPECT_EQ(copy->cleanVersionString(), "1.2");
    EXPECT_FALSE(VersionNumber::withVersionNumber(nullptr));
}

TEST_F(ScriptAPITest, ColorFactoriesAndComponents)
{
    expectTexts({
        {"var c = Color.RGB(1, 0.5, 0); [c.red, c.green, c.blue, c.alpha]", "1,0.5,0,1"},
        {"Color.RGB(1, 0.5, 0, null).alpha", "1"},
        {"Color.White(0.5, 0).alpha", "0"},
        {"var c = Color.HSB(0.5, 1, 1); [c.hue, c.saturation, c.brightness, c.red, c.green, c.blue]", "0.5,1,1,0,1,1"},
        // Pure red: hue 0, full saturation and brightness.
        {"var c = Color.red; [c.hue, c.saturation, c.brightness]", "0,1,1"},
        {"[Color.White(0.25).white, Color.White(0.25).red]", "0.25,0.25"},
        {"Color.black.colorSpace === ColorSpace.White", "true"},
        {"Color.RGB(0, 0, 0).colorSpace === ColorSpace.RGB", "true"},
        {"Color.HSB(0, 0, 0).colorSpace", "[object ColorSpace: HSB]"},
        // Halfway from black to white, alphas averaged.
        {"var c = Color.black.blend(Color.White(1, 0), 0.5); [c.red, c.alpha]", "0.5,0.5"},
        {"Color.red", "[object Color]"},
    });
    expectMessages({
        {"Color.RGB(1, 0)", "Function Color.RGB argument \"b\" at index 2 requires a non-null value"},
        {"Color.HSB(NaN, 0, 0)", "Not a number"},
        {"Color.White('1')", "Function Color.White argument \"w\" at index 0 requires a Number, but was passed value of type String"},
        {"Color.red.blend({}, 0.5)",
         "Function Color.blend argument \"otherColor\" at index 0 requires a value of type Color, but was given a value of type Object"},
        {"Color.red.blend(Color.blue)", "Function Color.blend argument \"fraction\" at index 1 requires a non-null value"},
    });
}

TEST(ColorSource, WritesTheShortestExpression)
{
    struct Case {
        Ref<VAColor> color;
        const char* expected;
    } cases[] = {
        {VAColor::colorWithWhite(0, 1), "Color.black"},
        {VAColor::colorWithWhite(1, 1), "Color.white"},
        {VAColor::colorWithWhite(1, 0.5), "Color.White(1.0, 0.5)"},
        {VAColor::colorWithWhite(0.5, 1), "Color.White(0.5)"},
        {VAColor::colorWithRed(1, 0, 0, 0.5), "Color.RGB(1.0, 0.0, 0.0, 0.5)"},
        {VAColor::colorWithRed(1, 0.5, 0, 1), "Color.RGB(1.0, 0.5, 0.0)"},
        {VAColor::colorWithHue(0.25, 1, 0.5, 0.25), "Color.HSB(0.25, 1.0, 0.5, 0.25)"},
        {make<VAColor>(VAColorSpace::CMYK, 0, 0, 0, 1), "Color.clear /* no support for creating named or pattern colors */"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color->generateSource(), c.expected);
}

TEST_F(ScriptAPITest, EnumerationCasesAreShared)
{
    expectTexts({
        {"ColorSpace.all", "[object ColorSpace: RGB],[object ColorSpace: White],[object ColorSpace: CMYK],"
                           "[object ColorSpace: HSB],[object ColorSpace: Pattern],[object ColorSpace: Named]"},
        {"ColorSpace.White === ColorSpace.White", "true"},
        {"ColorSpace.White === ColorSpace.all[1]", "true"},
        {"LineCap.Round === LineCap.Round && LineCap.Round === LineCap.all[1]", "true"},
        {"LineCap.all", "[object LineCap: Butt],[object LineCap: Round],[object LineCap: Square]"},
    });
}

} // namespace zk::Ravlet::test
