#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKExporter.h"
#include "App/ZKImporter.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

TEST(RegistryTest, DefaultsAppearWithTheFirstLookupAndSettingsLayerOverThem)
{
    // Each test runs in a process of its own under CTest; run alone, this one
    // sees the registry before anything filled it.
    if (ZKExporter::recognizedFileTypes().empty()) {
        EXPECT_TRUE(ZKExporter::defaultExportControlSettings().empty());
    }
    Ref<ZKExporter> first = ZKExporter::exporterForFileType(ZKZarvik2DocumentType);
    Ref<ZKExporter> second = ZKExporter::exporterForFileType(ZKZarvik2DocumentType);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->exportType(), ZKZarvik2DocumentType);
    EXPECT_TRUE(ZKExporter::exporterForFileType(ZKZarvikDocumentType));
    EXPECT_FALSE(ZKExporter::exporterForFileType("public.nothing"));
    EXPECT_FALSE(ZKImporter::importerForFileType("public.nothing"));
    EXPECT_TRUE(ZKImporter::importerForFileType(ZKZarvik2DocumentType));

    EXPECT_TRUE(first->exportControlSettings().empty());
    first->setExportControlSettings({});
    EXPECT_EQ(first->exportControlSettings(), ZKExporter::defaultExportControlSettings());
    EXPECT_TRUE(first->exportControlSettings().at("useFilters").boolValue());
    first->setExportControlSettings({{"useFilters", Value(false)}, {"extra", Value(int64_t(3))}});
    EXPECT_FALSE(first->exportControlSettings().at("useFilters").boolValue());
    EXPECT_EQ(first->exportControlSettings().size(), ZKExporter::defaultExportControlSettings().size() + 1);
}

TEST(RegistryTest, TouchEmptiesAnExistingFile)
{
    fs::path path = fs::temp_directory_path() / ("zk-touch-" + std::to_string(::getpid()));
    std::ofstream(path) << "old contents";
    Error error;
    ASSERT_TRUE(ZKExporter::exporterForFileType(ZKZarvik2DocumentType)->touchExportURL(path.string(), &error))
        << error.description();
    EXPECT_EQ(fs::file_size(path), 0u);
    fs::remove(path);
}

TEST(RegistryTest, UnknownTypesAreRefusedWithAClearError)
{
    Error error;
    EXPECT_FALSE(ZKDocument::openDocument("/tmp/plan.unknown-kind", &error));
    EXPECT_NE(error.localizedDescription.find("unknown-kind"), std::string::npos) << error.description();
    ZKDocument document;
    EXPECT_FALSE(document.writeToPath("/tmp/never-written", "public.nothing", &error));
    EXPECT_FALSE(fs::exists("/tmp/never-written"));
}

} // namespace
} // namespace zk
