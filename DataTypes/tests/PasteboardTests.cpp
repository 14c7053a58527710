#include "DataTypes/TYPasteboard.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(MemoryPasteboard, RepresentationsAndConversions)
{
    TYMemoryPasteboard pasteboard;
    const int64_t count = pasteboard.declareTypes({"com.example.tasks", TYPasteboardTypeString}, nullptr);
    EXPECT_EQ(pasteboard.changeCount(), count);
    EXPECT_TRUE(pasteboard.setString("hello", TYPasteboardTypeString));
    EXPECT_TRUE(pasteboard.setPropertyList(Value(ValueDictionary{{"a", Value(1)}}), "com.example.tasks"));
    EXPECT_TRUE(pasteboard.setData(Data{0xff, 0x00}, "com.example.raw"));

    EXPECT_EQ(pasteboard.stringForType(TYPasteboardTypeString), "hello");
    EXPECT_EQ(pasteboard.dataForType(TYPasteboardTypeString), (Data{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(pasteboard.propertyListForType("com.example.tasks")["a"], Value(1));
    // A property list survives the trip through data.
    TYMemoryPasteboard other;
    other.setData(*pasteboard.dataForType("com.example.tasks"), "t");
    EXPECT_EQ(other.propertyListForType("t"), pasteboard.propertyListForType("com.example.tasks"));
    EXPECT_EQ(pasteboard.stringForType("com.example.raw"), std::nullopt) << "not UTF-8";
    EXPECT_EQ(pasteboard.stringForType("missing"), std::nullopt);

    EXPECT_EQ(pasteboard.types(), (std::vector<std::string>{"com.example.tasks", TYPasteboardTypeString, "com.example.raw"}));
    EXPECT_EQ(pasteboard.availableTypeFromArray({"x", "com.example.raw", TYPasteboardTypeString}), "com.example.raw");
    EXPECT_EQ(pasteboard.firstAvailableTypeFromSet({TYPasteboardTypeString, "com.example.tasks"}), "com.example.tasks");
    EXPECT_EQ(pasteboard.availableTypeFromArray({"x"}), std::nullopt);
    EXPECT_FALSE(pasteboard.setPropertyList(Value(Ref<Object>(make<Object>())), "t")) << "not a property list";

    pasteboard.declareTypes({}, nullptr);
    EXPECT_GT(pasteboard.changeCount(), count);
    EXPECT_TRUE(pasteboard.types().empty());
}

TEST(MemoryPasteboard, ObjectsItemsAndNamedPasteboards)
{
    TYMemoryPasteboard pasteboard;
    EXPECT_TRUE(pasteboard.writeObjects({Value("plain"), Value("https://example.com/a")}));
    EXPECT_FALSE(pasteboard.writeObjects({Value(1)}));
    EXPECT_EQ(pasteboard.pasteboardItems().size(), 2u);
    EXPECT_EQ(pasteboard.readObjects({TYPasteboardReadableClass::URL}), (ValueArray{Value("https://example.com/a")}));
    EXPECT_EQ(pasteboard.readObjects({TYPasteboardReadableClass::URL, TYPasteboardReadableClass::String}),
              (ValueArray{Value("plain"), Value("https://example.com/a")}));
    EXPECT_EQ(pasteboard.URL(), "https://example.com/a");
    EXPECT_EQ(pasteboard.platformPasteboard(), &pasteboard);

    EXPECT_EQ(TYMemoryPasteboard::general().get(), TYMemoryPasteboard::named(TYGeneralPasteboardName).get());
    EXPECT_NE(TYMemoryPasteboard::named("find").get(), TYMemoryPasteboard::general().get());
}

} // namespace
} // namespace zk
