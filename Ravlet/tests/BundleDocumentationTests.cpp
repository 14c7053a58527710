// The documentation entries that bundles declare: pages, references to
// other bundles (folded in when they hold one entry) and child entries.

#include "Ravlet/BundleDocumentation.h"
#include "Ravlet/tests/PlugInFixture.h"

namespace zk::Ravlet {
namespace {

using testing::PlugInFolderTest;
using Entries = std::vector<Ref<BundleDocumentation>>;

// "name" for a page, "name -> bundle" for a reference, "name [children]".
std::string outline(const Entries& entries)
{
    std::string out;
    for (const Ref<BundleDocumentation>& entry : entries) {
        out += out.empty() ? "" : ", ";
        out += entry->name();
        if (auto* page = std::get_if<std::filesystem::path>(&entry->content()))
            out += " = " + page->filename().string();
        else if (auto* bundle = std::get_if<Ref<Bundle>>(&entry->content()))
            out += " -> " + (*bundle)->bundleIdentifier();
        else
            out += " [" + outline(std::get<Entries>(entry->content())) + "]";
    }
    return out;
}

zk::Value entry(std::string name, std::string key = {}, zk::Value value = {})
{
    ValueDictionary d{{"name", zk::Value(std::move(name))}};
    if (!key.empty())
        d[key] = std::move(value);
    return zk::Value(std::move(d));
}

class BundleDocumentationTest : public PlugInFolderTest {
protected:
    Ref<Bundle> bundle(const std::string& identifier, zk::Value declaration)
    {
        ValueDictionary info;
        if (!declaration.isNull())
            info["RVLDocumentation"] = std::move(declaration);
        return make<Bundle>(identifier, info, folder_);
    }
};

TEST_F(BundleDocumentationTest, EntriesArePagesReferencesOrChildren)
{
    write("Guide.md", "# Guide");
    write("Notes.txt", "not a page");
    Ref<Bundle> single = bundle("com.example.single", entry("Plan API", "resource", "Guide"));
    Ref<Bundle> pair = bundle("com.example.pair", zk::Value(ValueArray{entry("One", "resource", "Guide"),
                                                                 entry("Two", "resource", "Guide")}));
    Ref<Bundle> none = bundle("com.example.none", zk::Value(ValueArray{entry("Bad", "resource", "Notes"), zk::Value(3)}));
    Bundle::registerFramework(single);
    Bundle::registerFramework(pair);

    Ref<Bundle> main = bundle(
        "com.example.main",
        zk::Value(ValueArray{
            entry("Intro", "resource", "Guide"),
            // A missing page drops the entry, whatever else it holds.
            zk::Value(ValueDictionary{{"name", zk::Value("Lost")}, {"resource", zk::Value("Missing")}, {"bundle", zk::Value("com.example.pair")}}),
            entry("Model", "bundle", "com.example.single"),
            entry("Both", "bundle", "com.example.pair"),
            entry("Gone", "bundle", "com.example.unknown"),
            entry("More", "children", zk::Value(ValueArray{entry("Deep", "resource", "Guide"), entry("Bad", "resource", 4)})),
            entry("Empty", "children", zk::Value(ValueArray{entry("Bad", "resource", "Notes")})),
            entry("Nothing"),
            zk::Value(ValueDictionary{{"resource", zk::Value("Guide")}}),
        }));
    main->addStringTable("InfoPlist", {{"Intro", "Introduction"}});

    BundleDocumentation::Index index = BundleDocumentation::makeIndex({main, single, pair, none});
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(outline(index[0].second), "Introduction = Guide.md, Model: Plan API = Guide.md, Both -> com.example.pair, "
                                        "More [Deep = Guide.md]");
    EXPECT_EQ(index[0].first, main);
    EXPECT_EQ(outline(index[1].second), "Plan API = Guide.md");
    EXPECT_EQ(index[2].first, pair);
}

TEST_F(BundleDocumentationTest, TheIndexIsReadOnceFromTheLoadedBundles)
{
    write("Guide.md", "# Guide");
    Ref<Bundle> late = bundle("com.example.late", entry("Late", "resource", "Guide"));
    Ref<Bundle> framework = bundle("com.example.framework", entry("Framework", "resource", "Guide"));
    Bundle::registerFramework(framework);
    EXPECT_EQ(outline(BundleDocumentation::entries(framework)), "Framework = Guide.md");
    Bundle::registerFramework(late);
    EXPECT_TRUE(BundleDocumentation::entries(late).empty());
}

} // namespace
} // namespace zk::Ravlet
