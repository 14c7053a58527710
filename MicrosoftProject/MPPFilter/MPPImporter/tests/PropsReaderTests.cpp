#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace zk {
namespace {

using test::Bytes;

struct PropsItem {
    int32_t property;
    Bytes value;
    int32_t size = INT32_MIN;  // the size written, when not the value's
};

// An MPP property list with `count` in its header.
Bytes propsList(const std::vector<PropsItem>& items, int16_t count)
{
    Bytes b;
    for (int32_t v : {0, 0, 92532})
        test::putInt(b, v);
    b.push_back(uint8_t(count)), b.push_back(uint8_t(uint16_t(count) >> 8)), b.push_back(0), b.push_back(0);
    for (const PropsItem& i : items) {
        test::putInt(b, i.size == INT32_MIN ? int32_t(i.value.size()) : i.size);
        test::putInt(b, i.property);
        test::putInt(b, 0);
        b.insert(b.end(), i.value.begin(), i.value.end());
        if (i.value.size() % 2)
            b.push_back(0xEE);
    }
    return b;
}

Ref<HNMSPIPropsReader> readerOf(test::ScratchCompoundFile& file)
{
    return make<HNMSPIPropsReader>(file.stream(U"Props"));
}

TEST(PropsReader, PropertyListItems)
{
    test::ScratchCompoundFile file({{U"Props",
                                     propsList({{1, {0x01, 0x02}},
                                                {2, {0x10, 0x20, 0x30}},  // odd: one padding byte
                                                {3, {1, 2, 3, 4, 5}},
                                                {1, {0x44, 0x33, 0x22, 0x11}},  // a later item replaces
                                                {4, {'a', 'b', 0, 'c'}},
                                                {5, {'H', 0, 'i', 0}},
                                                {6, {}},  // size 0 ends the list
                                                {7, {9, 9}}},
                                               8)}});
    auto r = readerOf(file);
    int32_t i = 0;
    EXPECT_TRUE(r->readPropertyInt(&i, 1, false));
    EXPECT_EQ(i, 0x11223344);
    EXPECT_FALSE(r->readPropertyInt(&i, 3, false)) << "size 5 is wider than an int";
    int16_t s = 0;
    EXPECT_TRUE(r->readPropertyShort(&s, 2, false));
    EXPECT_EQ(s, 0x2010);
    uint8_t u = 0;
    EXPECT_FALSE(r->readPropertyUByte(&u, 2, false));
    int32_t size = 0;
    ASSERT_TRUE(r->getPropertySize(&size, 3));
    EXPECT_EQ(size, 5) << "found after the padding byte of item 2";
    std::string text;
    EXPECT_TRUE(r->readPropertyUTF8(&text, 4, false));
    EXPECT_TRUE(r->readPropertyUnicode(&text, 5, false));
    EXPECT_EQ(text, "abHi");
    EXPECT_FALSE(r->getPropertySize(nullptr, 7));
    EXPECT_FALSE(r->readPropertyInt(&i, 1, true)) << "no custom properties in a list";
}

TEST(PropsReader, CountsAndSizesFromTheFileAreBounded)
{
    struct Case {
        Bytes stream;
        bool hasFirst;
    };
    const Case cases[] = {
        {propsList({{1, {1, 2}}}, 0), false},
        {propsList({{1, {1, 2}}}, -3), false},
        {propsList({{1, {1, 2}, 1000}}, 1), false},   // larger than the stream
        {propsList({{1, {1, 2}, -8}}, 1), false},     // negative
        {propsList({{1, {1, 2}}}, 30000), true},      // count beyond the items
        {Bytes{0xFE, 0xFE, 1}, false},                // FE FE is a (short) list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        test::ScratchCompoundFile file({{U"Props", c.stream}});
        EXPECT_EQ(readerOf(file)->getPropertySize(nullptr, 1), c.hasFirst);
    }
}

// A property set with sections of (ID, type, payload) entries.
struct Entry {
    uint32_t id, type;
    Bytes payload;
};
using FormatID = std::array<uint8_t, 16>;
constexpr FormatID kSummary = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                               0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr FormatID kDocSummary = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                  0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
constexpr FormatID kUserDefined = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                   0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

Bytes section(const std::vector<Entry>& entries)
{
    Bytes values;
    std::vector<uint32_t> offsets;
    uint32_t start = 8 + 8 * uint32_t(entries.size());
    for (const Entry& e : entries) {
        offsets.push_back(start + uint32_t(values.size()));
        if (e.id != 0)
            test::putInt(values, int32_t(e.type));
        values.insert(values.end(), e.payload.begin(), e.payload.end());
        while (values.size() % 4)
            values.push_back(0);
    }
    Bytes b;
    test::putInt(b, int32_t(start + values.size()));
    test::putInt(b, int32_t(entries.size()));
    for (size_t k = 0; k < entries.size(); ++k) {
        test::putInt(b, int32_t(entries[k].id));
        test::putInt(b, int32_t(offsets[k]));
    }
    b.insert(b.end(), values.begin(), values.end());
    return b;
}

Bytes propertySet(const std::vector<std::pair<FormatID, Bytes>>& sections, uint32_t count = 0)
{
    Bytes b = {0xFE, 0xFF, 0, 0, 6, 2, 2, 0};
    b.resize(24, 0);
    test::putInt(b, int32_t(count ? count : sections.size()));
    uint32_t at = 28 + 20 * uint32_t(sections.size());
    for (const auto& [id, bytes] : sections) {
        b.insert(b.end(), id.begin(), id.end());
        test::putInt(b, int32_t(at));
        at += uint32_t(bytes.size());
    }
    for (const auto& s : sections)
        b.insert(b.end(), s.second.begin(), s.second.end());
    return b;
}

Bytes lpstr(const std::string& text)
{
    Bytes b;
    test::putInt(b, int32_t(text.size() + 1));
    test::putText(b, text);
    b.push_back(0);
    return b;
}

TEST(PropsReader, SummaryInformation)
{
    std::string title(40, 'T');
    title[0] = '\xE9';  // é in code page 1252
    Bytes codepage = {0xE4, 0x04};  // 1252
    Bytes s = section({{1, 2, codepage},
                       {2, 0x1E, lpstr(title)},
                       {4, 0x1E, lpstr("Ann\x01")},
                       {5 | 0x01000000, 0x1E, lpstr("hidden")},
                       {5, 0x1E, lpstr("shown")}});
    test::ScratchCompoundFile file({{U"Props", propertySet({{kSummary, s}})}});
    auto r = readerOf(file);
    uint16_t cp = 0;
    ASSERT_TRUE(r->readPropertyUShort(&cp, 1, false)) << "recorded size 0 passes the size test";
    EXPECT_EQ(cp, 1252);
    std::string text;
    ASSERT_TRUE(r->readPropertyLPSTR(&text, 2, false, int16_t(cp)));
    EXPECT_EQ(text, "\xC3\xA9" + title.substr(1));
    text.clear();
    ASSERT_TRUE(r->readPropertyLPSTR(&text, 4, false, int16_t(cp)));
    EXPECT_EQ(text, "Ann") << "control characters dropped";
    text.clear();
    ASSERT_TRUE(r->readPropertyLPSTR(&text, 5, false, int16_t(cp)));
    EXPECT_EQ(text, "shown");
    EXPECT_FALSE(r->readPropertyLPSTR(&text, 2, true, int16_t(cp)));
}

TEST(PropsReader, DocumentSummaryWithUserDefinedSection)
{
    Bytes dictionary;
    test::putInt(dictionary, 2);
    for (auto [id, name] : {std::pair<int32_t, std::string>{2, "Client"}, {3, "Stufe\xFC"}}) {
        test::putInt(dictionary, id);
        test::putInt(dictionary, int32_t(name.size() + 1));
        test::putText(dictionary, name);
        dictionary.push_back(0);
    }
    Bytes first = section({{2, 0x1E, lpstr("Dept")}});
    Bytes second = section({{0, 0, dictionary}, {2, 0x1E, lpstr("ACME")}, {3, 3, {7, 0, 0, 0}}});
    test::ScratchCompoundFile file({{U"Props", propertySet({{kDocSummary, first}, {kUserDefined, second}})}});
    auto r = readerOf(file);
    int32_t id = 0;
    ASSERT_TRUE(r->getCustomProperty(&id, "Client"));
    EXPECT_EQ(id, 2);
    EXPECT_TRUE(r->getCustomProperty(&id, "Stufe\xC3\xBC")) << "non-UTF-8 names read as Latin-1";
    std::string text;
    ASSERT_TRUE(r->readPropertyLPSTR(&text, 2, true, int16_t(65001)));
    EXPECT_EQ(text, "ACME") << "the user-defined section replaces the first's ID 2";
    int32_t size = -1, type = 0;
    ASSERT_TRUE(r->getCustomPropertySize(&size, &type, 3));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(type, 3);
    int32_t v = 0;
    EXPECT_TRUE(r->readPropertyInt(&v, 3, true));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(r->getPropertySize(nullptr, 2));
}

TEST(PropsReader, MalformedPropertySets)
{
    Bytes plain = section({{2, 0x1E, lpstr("x")}});
    // An unknown format ID records nothing, without an error.
    FormatID other = kSummary;
    other[0] = 0;
    test::ScratchCompoundFile unknown({{U"Props", propertySet({{other, plain}})}});
    EXPECT_FALSE(readerOf(unknown)->getPropertySize(nullptr, 2));

    // A section size beyond the stream and a string length beyond the
    // section are cut to what is there.
    Bytes huge = section({{2, 0x1E, lpstr("abc")}});
    huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;
    huge[8 + 8 + 4] = 0xFF, huge[8 + 8 + 5] = 0xFF, huge[8 + 8 + 6] = 0xFF;
    test::ScratchCompoundFile big({{U"Props", propertySet({{kSummary, huge}})}});
    auto r = readerOf(big);
    int32_t size = 0;
    ASSERT_TRUE(r->getPropertySize(&size, 2));
    EXPECT_EQ(size, 4);
    std::string text;
    EXPECT_TRUE(r->readPropertyLPSTR(&text, 2, false, 1252));
    EXPECT_EQ(text, "abc");

    const std::vector<Bytes> refused = {
        propertySet({{kSummary, plain}}, 3),
        propertySet({{kSummary, section({{0, 0, Bytes(8, 0)}})}}),
        propertySet({{kDocSummary, plain}, {kSummary, plain}}),
        propertySet({{kDocSummary, plain}, {kUserDefined, section({{0, 0, Bytes(8, 0)}, {0, 0, Bytes(8, 0)}})}}),
    };
    for (const Bytes& b : refused) {
        test::ScratchCompoundFile file({{U"Props", b}});
        EXPECT_THROW(readerOf(file), std::logic_error);
    }
}

} // namespace
} // namespace zk
