#include "Platform/Foundation/Base64.h"

#include <gtest/gtest.h>

using namespace zk;

TEST(Base64, EncodesRFC4648VectorsAndDecodesThemBack)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64EncodedString(std::string_view(plain)), encoded);
        std::optional<Data> decoded = base64DecodedData(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, AllByteValuesRoundTripWithoutLineBreaks)
{
    Data all;
    for (int i = 0; i < 256 * 3; ++i)
        all.push_back(uint8_t(i * 7));
    std::string text = base64EncodedString(all);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(base64DecodedData(text), all);
}

TEST(Base64, StrictDecodingRefusesAnythingButCanonicalText)
{
    for (const char* text : {"Zg=", "Zg", "Zm9v\n", " Zm9v", "Zm9v====", "Z===", "Zh==", "Zm8*", "=Zm8", "Zg==Zg=="})
        EXPECT_FALSE(base64DecodedData(text)) << text;
}

TEST(Base64, LenientDecodingSkipsWhitespaceAndMissingPadding)
{
    EXPECT_EQ(base64DecodedDataIgnoringWhitespace(" Zm9v\n YmFy\r\n"), base64DecodedData("Zm9vYmFy"));
    EXPECT_EQ(base64DecodedDataIgnoringWhitespace("Zg"), (Data{'f'}));
    EXPECT_EQ(base64DecodedDataIgnoringWhitespace("Zm8 ="), (Data{'f', 'o'}));
    for (const char* text : {"Zm8*", "Z", "Zh==", "Z m 9"})
        EXPECT_FALSE(base64DecodedDataIgnoringWhitespace(text)) << text;
}
