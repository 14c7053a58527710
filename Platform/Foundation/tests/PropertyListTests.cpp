#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace zk;

namespace {

Data hexData(std::string_view hex)
{
    Data d;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        d.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return d;
}

Data dataOf(std::string_view s) { return Data(s.begin(), s.end()); }

// A value holding every kind a property list carries, with the awkward
// cases of each: sign and size limits of integers, signed zero, subnormal
// and infinite reals, non-ASCII and astral-plane text, fractional dates,
// empty containers, a key shared with a value.
Value everyKind()
{
    ValueDictionary inner{{"empty array", ValueArray{}}, {"empty dict", ValueDictionary{}}, {"x", "x"}};
    return ValueDictionary{
        {"bools", ValueArray{true, false}},
        {"ints", ValueArray{0, 255, 256, 65535, 65536, -1, (long long)(std::numeric_limits<int64_t>::min()),
                            (long long)(std::numeric_limits<int64_t>::max()), 4294967296LL}},
        {"reals", ValueArray{0.5, -0.0, 1e300, 4.9406564584124654e-324, HUGE_VAL, -HUGE_VAL, 0.1f, 1.0 / 3}},
        {"strings", ValueArray{"", "plain", "h\u00e9llo", "\U0001F600 emoji", "tab\tline\nreturn\r<&>\"'"}},
        {"data", ValueArray{Data{}, Data{0, 1, 2, 255}}},
        {"dates", ValueArray{SystemDate(0), SystemDate(-86400.25), SystemDate(700000000.5)}},
        {"nested", inner},
        {"\u00fcber", ValueArray{ValueArray{ValueArray{1}}}},
    };
}

} // namespace

TEST(PropertyList, EveryKindRoundTripsInBothForms)
{
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        Error error;
        std::optional<Data> data = propertyListData(everyKind(), format, &error);
        ASSERT_TRUE(data) << error.description();
        PropertyListFormat found{};
        std::optional<Value> back = propertyListFromData(*data, &error, &found);
        ASSERT_TRUE(back) << error.description();
        EXPECT_EQ(found, format);
        EXPECT_EQ(*back, everyKind()) << std::string(data->begin(), data->end());
        // Negative zero keeps its sign.
        EXPECT_TRUE(std::signbit((*back)["reals"].arrayValue()[1].doubleValue()));
    }
}

TEST(PropertyList, NotANumberRoundTrips)
{
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        std::optional<Value> back = propertyListFromData(propertyListData(Value(std::nan("")), format), nullptr);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isReal() && std::isnan(back->doubleValue()));
    }
}

TEST(PropertyList, SameValueGivesSameBytes)
{
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary})
        EXPECT_EQ(propertyListData(everyKind(), format), propertyListData(everyKind(), format));
}

// The expected bytes were made once with Python's plistlib:
//   python3 -c "import plistlib,datetime; print(plistlib.dumps({'name':'Overtime',
//     'n':[1,300,-2,70000,5000000000],'r':2.5,'ok':True,'no':False,'t':'h\u00e9llo',
//     'd':b'\x00\x01\x02','when':datetime.datetime(2001,1,2),'e':[],'x':'n'},
//     fmt=plistlib.FMT_BINARY).hex())"
TEST(PropertyList, BinaryFormMatchesAnIndependentWriter)
{
    const Data expected = hexData(
        "62706c6973743030da0102030405060708090a0b0c0d1314151617180351645165516e546e616d65526e6f526f6b5172517454"
        "7768656e517843000102a0a50e0f101112100111012c13fffffffffffffffe120001117013000000012a05f200584f766572"
        "74696d65080923400400000000000065006800e9006c006c006f3340f5180000000000081d1f2123282b2e30323739"
        "3d3e444649525760696a6b747f00000000000001010000000000000019000000000000000000000000000000"
        "88");
    const Value value = ValueDictionary{
        {"name", "Overtime"},
        {"n", ValueArray{1, 300, -2, 70000, 5000000000LL}},
        {"r", 2.5},
        {"ok", true},
        {"no", false},
        {"t", "h\u00e9llo"},
        {"d", Data{0, 1, 2}},
        {"when", SystemDate(86400)},
        {"e", ValueArray{}},
        {"x", "n"},
    };
    EXPECT_EQ(propertyListData(value, PropertyListFormat::Binary), expected);
    std::optional<Value> read = propertyListFromData(expected, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, value);
}

// Keyed archives refer to their objects by UID; read and written as the
// dictionary {"CF$UID": n}, and byte for byte as another writer puts them.
TEST(PropertyList, UIDsOfKeyedArchivesRoundTripInTheBinaryForm)
{
    const Data expected = hexData(
        "62706c6973743030d20102030a58246f626a656374735424746f70a2040555246e756c6cd20607080953626967516b81012c8000"
        "d10b0c54726f6f748001080d161b1e24292d2f3234373c0000000000000101000000000000000d000000000000000000000000"
        "0000003e");
    auto uid = [](long long n) { return Value(ValueDictionary{{"CF$UID", Value(n)}}); };
    const Value value = ValueDictionary{
        {"$top", ValueDictionary{{"root", uid(1)}}},
        {"$objects", ValueArray{"$null", ValueDictionary{{"k", uid(0)}, {"big", uid(300)}}}},
    };
    std::optional<Value> read = propertyListFromData(expected, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, value);
    EXPECT_EQ(propertyListData(value, PropertyListFormat::Binary), expected);
}

TEST(PropertyList, ValuesWithoutPropertyListFormAreRefused)
{
    struct Case {
        const char* name;
        Value value;
        bool xmlOnly;
    };
    const Case cases[] = {
        {"null", ValueArray{Value()}, false},
        {"object", ValueDictionary{{"o", Value(make<Object>())}}, false},
        {"invalid UTF-8", Value(std::string("\xff\xfe")), false},
        {"control character", Value(std::string("bell\x07")), true},
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(propertyListData(c.value, PropertyListFormat::XML, &error)) << c.name;
        EXPECT_EQ(error.domain, PropertyListErrorDomain) << c.name;
        EXPECT_TRUE(propertyListData(c.value, PropertyListFormat::XML).empty()) << c.name;
        EXPECT_EQ(propertyListData(c.value, PropertyListFormat::Binary, nullptr).has_value(), c.xmlOnly) << c.name;
    }
}

TEST(PropertyList, SinglePrecisionRealsAreRead)
{
    // <real> of 4 bytes (0x22) holding 1.5f, the top of a one-object list.
    Data d = dataOf("bplist00");
    Data object = {0x22, 0x3f, 0xc0, 0x00, 0x00};
    d.insert(d.end(), object.begin(), object.end());
    d.push_back(8);  // offset table
    Data trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;   // one object
    trailer[31] = 13;  // offset table at 13
    d.insert(d.end(), trailer.begin(), trailer.end());
    std::optional<Value> v = propertyListFromData(d, nullptr);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Value(1.5));
}

namespace {

// Builds a binary property list from raw objects; the fields can be spoiled
// one by one.
struct BinaryList {
    BinaryList(std::vector<Data> o = {}) : objects(std::move(o)) {}

    std::vector<Data> objects;
    uint8_t offsetSize = 1, refSize = 1;
    uint64_t top = 0;
    std::optional<uint64_t> count, tableOffset;
    std::optional<uint64_t> spoiledOffset;  // replaces the last object's offset
    Data trailing;

    Data build() const
    {
        Data d = dataOf("bplist00");
        std::vector<uint64_t> offsets;
        for (const Data& o : objects) {
            offsets.push_back(d.size());
            d.insert(d.end(), o.begin(), o.end());
        }
        if (spoiledOffset)
            offsets.back() = *spoiledOffset;
        uint64_t table = d.size();
        for (uint64_t o : offsets)
            for (int i = offsetSize - 1; i >= 0; --i)
                d.push_back(uint8_t(o >> (8 * i)));
        d.insert(d.end(), trailing.begin(), trailing.end());
        Data trailer(6, 0);
        trailer.push_back(offsetSize);
        trailer.push_back(refSize);
        for (uint64_t v : {count.value_or(objects.size()), top, tableOffset.value_or(table)})
            for (int i = 7; i >= 0; --i)
                trailer.push_back(uint8_t(v >> (8 * i)));
        d.insert(d.end(), trailer.begin(), trailer.end());
        return d;
    }
};

} // namespace

TEST(PropertyList, MalformedBinaryListsGiveErrors)
{
    const Data intOne = {0x10, 0x01};
    std::vector<std::pair<std::string, Data>> cases;
    auto add = [&](std::string name, const BinaryList& list) { cases.emplace_back(std::move(name), list.build()); };

    BinaryList good{{{0xA1, 0x01}, intOne}};
    ASSERT_TRUE(propertyListFromData(good.build(), nullptr));

    Data truncated = good.build();
    truncated.resize(truncated.size() - 5);
    cases.emplace_back("truncated trailer", truncated);
    cases.emplace_back("header only", dataOf("bplist00"));
    cases.emplace_back("other version", dataOf("bplist15xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));

    BinaryList badOffset = good;
    badOffset.spoiledOffset = 200;
    add("offset out of range", badOffset);
    BinaryList offsetIntoTable = good;
    offsetIntoTable.spoiledOffset = 12;
    add("offset into the offset table", offsetIntoTable);
    add("self-referencing array", BinaryList{{{0xA1, 0x00}}});
    add("two arrays in a cycle", BinaryList{{{0xA1, 0x01}, {0xA1, 0x00}}});
    add("reference past the objects", BinaryList{{{0xA1, 0x05}, intOne}});
    add("huge array count", BinaryList{{{0xAF, 0x13, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}});
    add("huge string count", BinaryList{{{0x5F, 0x13, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}});
    add("huge object count", [&] { BinaryList l = good; l.count = uint64_t(1) << 60; return l; }());
    add("top object out of range", [&] { BinaryList l = good; l.top = 7; return l; }());
    add("reference size 3", [&] { BinaryList l = good; l.refSize = 3; return l; }());
    add("table offset past the end", [&] { BinaryList l = good; l.tableOffset = 1000; return l; }());
    add("trailing garbage", [&] { BinaryList l = good; l.trailing = {0, 0, 0}; return l; }());
    add("non-string key", BinaryList{{{0xD1, 0x01, 0x01}, intOne}});
    add("duplicate key", BinaryList{{{0xD2, 0x01, 0x01, 0x02, 0x02}, {0x51, 'k'}, intOne}});
    add("uid past the objects", BinaryList{{{0x87, 0x01}}});
    add("null object", BinaryList{{{0x00}}});
    add("non-ASCII byte in ASCII string", BinaryList{{{0x51, 0xE9}}});
    add("unpaired surrogate", BinaryList{{{0x61, 0xD8, 0x00}}});
    add("real of 2 bytes", BinaryList{{{0x21, 0x00, 0x00}}});
    add("integer past the objects", BinaryList{{{0x13, 0x01}}});
    add("16-byte integer beyond 64 bits",
        BinaryList{{{0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}}});

    // Nesting deeper than the limit: each array holds the next.
    BinaryList deep;
    deep.refSize = 2;
    deep.offsetSize = 2;
    for (int i = 0; i < propertyListMaximumDepth + 2; ++i)
        deep.objects.push_back({0xA1, uint8_t((i + 1) >> 8), uint8_t(i + 1)});
    deep.objects.push_back(intOne);
    add("nesting too deep", deep);

    // Sixty arrays that each hold the next one twice stand for a tree of 2^60
    // values in a few hundred bytes.
    BinaryList laughs;
    for (int i = 0; i < 60; ++i)
        laughs.objects.push_back({0xA2, uint8_t(i + 1), uint8_t(i + 1)});
    laughs.objects.push_back(intOne);
    add("exponential sharing", laughs);

    for (const auto& [name, data] : cases) {
        Error error;
        EXPECT_FALSE(propertyListFromData(data, &error)) << name;
        EXPECT_EQ(error.domain, PropertyListErrorDomain) << name;
        EXPECT_FALSE(error.localizedDescription.empty()) << name;
    }
}

TEST(PropertyList, SharedObjectsWithinBoundsAreRead)
{
    // Both elements refer to one string, as writers that share equal
    // objects produce.
    std::optional<Value> v = propertyListFromData(BinaryList{{{0xA2, 0x01, 0x01}, {0x51, 'a'}}}.build(), nullptr);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Value(ValueArray{"a", "a"}));
}

TEST(PropertyList, XMLFormReadsCommonSpellings)
{
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Example//DTD PLIST 1.0//EN" "http://example.invalid/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>data</key>
	<data>
	AAEC
	/w==
	</data>
	<key>date</key>
	<date>2001-01-02T00:00:00Z</date>
	<key>int</key>
	<integer> -42 </integer>
	<key>real</key>
	<real>1e3</real>
	<key>spaces</key>
	<string>  </string>
	<key>text</key>
	<string>a<![CDATA[<b>]]>&amp;&#233;</string>
</dict>
</plist>
)";
    Error error;
    std::optional<Value> v = propertyListFromData(dataOf(xml), &error);
    ASSERT_TRUE(v) << error.description();
    EXPECT_EQ(*v, Value(ValueDictionary{{"data", Data{0, 1, 2, 255}},
                                        {"date", SystemDate(86400)},
                                        {"int", -42},
                                        {"real", 1000.0},
                                        {"spaces", "  "},
                                        {"text", "a<b>&\u00e9"}}));
}

TEST(PropertyList, MalformedXMLListsGiveErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"not XML", "hello"},
        {"other root", "<list><true/></list>"},
        {"two values", "<plist><true/><false/></plist>"},
        {"no value", "<plist> </plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"duplicate key", "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>"},
        {"integer too large", "<plist><integer>9223372036854775808</integer></plist>"},
        {"integer with fraction", "<plist><integer>1.5</integer></plist>"},
        {"real text", "<plist><real>abc</real></plist>"},
        {"bad date", "<plist><date>2001-02-30T00:00:00Z</date></plist>"},
        {"bad base64", "<plist><data>A===</data></plist>"},
        {"element in string", "<plist><string>a<b/></string></plist>"},
        {"text in array", "<plist><array>x<true/></array></plist>"},
        {"unknown element", "<plist><set/></plist>"},
        {"trailing garbage", "<plist><true/></plist><plist/>"},
        {"internal entity", "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>"},
    };
    for (const auto& [name, xml] : cases) {
        Error error;
        EXPECT_FALSE(propertyListFromData(dataOf(xml), &error)) << name;
        EXPECT_EQ(error.domain, PropertyListErrorDomain) << name;
    }
}
