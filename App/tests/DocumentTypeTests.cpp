#include "App/ZKDocumentTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace zk {
namespace {

TEST(DocumentTypeTest, NativeAndLegacyTypesAreDistinct)
{
    EXPECT_NE(std::string(ZKZarvik2DocumentType), ZKZarvikDocumentType);
    EXPECT_EQ(std::string(ZKZarvik2FileExtension), "zklx");
}

} // namespace
} // namespace zk
