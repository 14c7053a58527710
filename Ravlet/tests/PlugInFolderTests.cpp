// Plug-in folders: what a scan finds below the folder, and a watched folder
// that follows plug-ins dropped in, changed and taken out.

#include "Ravlet/PlugInQuery.h"
#include "Ravlet/tests/PlugInFixture.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"

namespace zk::Ravlet {
namespace {

namespace fs = std::filesystem;
using testing::PlugInFolderTest;

const std::string action = "/*{\"type\": \"action\"}*/\nnew PlugIn.Action(function () {});\n";

std::vector<std::string> identifiers(const std::vector<Ref<PlugIn>>& plugIns)
{
    std::vector<std::string> out;
    for (const Ref<PlugIn>& plugIn : plugIns)
        out.push_back(plugIn->identifier());
    return out;
}

class Changes : public PlugInQueryObserver {
public:
    void plugInQueryChanged(PlugInQuery&, const std::vector<std::string>& added, const std::vector<std::string>&,
                            const std::vector<std::string>& removed, const std::vector<LoadingIssues>&) override
    {
        this->added.insert(this->added.end(), added.begin(), added.end());
        this->removed.insert(this->removed.end(), removed.begin(), removed.end());
    }
    std::vector<std::string> added, removed;
};

TEST_F(PlugInFolderTest, AScanFindsPlugInsInSubfoldersButNotInsidePackages)
{
    write("A.zkjs", action);
    write("Team/B.zkjs", action);
    package("C", "c", {{"action", "go", "new PlugIn.Action(function () {});"}});
    write("C.zkplugin/Resources/Inner.zkjs", action); // the package's own file
    write("notes.txt", "not a plug-in");
    fs::create_directory_symlink(folder_ / "Team", folder_ / "Loop");

    auto source = make<DirectoryPlugInSource>(folder_);
    EXPECT_EQ(identifiers(source->plugIns()), (std::vector<std::string>{"A", "c", "B"}));
    EXPECT_TRUE(source->loadingIssues().empty());
}

TEST_F(PlugInFolderTest, TheApplicationsFileTypesDecideWhatIsAPlugIn)
{
    write("A.zkjs", action);
    package("C", "c", {{"action", "go", "new PlugIn.Action(function () {});"}});
    const Ref<Bundle> saved = Bundle::mainBundle();
    struct Case {
        zk::Value fileTypes;
        std::string description;
        std::vector<std::string> found;
    };
    for (const Case& c : std::vector<Case>{
             // A package type and the parent of the single-file type.
             {zk::Value(ValueArray{"com.varoworks.frameworks.ravlet.plugin", "public.plain-text"}),
              "<UTI in [com.varoworks.frameworks.ravlet.plugin, public.plain-text]>", {"A", "c"}},
             {zk::Value(ValueArray{"com.varoworks.frameworks.ravlet.plugin", 3}), "<UTI in []>", {}},
             {zk::Value("com.varoworks.frameworks.ravlet.plugin"), "<UTI in []>", {}},
             {zk::Value(), "<UTI in []>", {}},
         }) {
        ValueDictionary info;
        if (!c.fileTypes.isNull())
            info["RVLPlugInFileTypes"] = c.fileTypes;
        Bundle::setMainBundle(make<Bundle>("com.example.app", info));
        Ref<PlugInUTIPredicate> predicate = PlugInUTIPredicate::applicationDefaultPluginPredicate();
        EXPECT_EQ(predicate->description(), c.description);
        EXPECT_EQ(identifiers(make<DirectoryPlugInSource>(folder_, predicate)->plugIns()), c.found) << c.description;
        EXPECT_FALSE(predicate->isPlugInURL(folder_ / "notes.txt.zip"));
        // Packages are told by their extension, whatever the types.
        PlugInPredicate::PackageFilter isPackage = predicate->makePathExtensionToIsPackageFilter();
        EXPECT_TRUE(isPackage("zkplugin") && isPackage("ZKPLUGIN") && !isPackage("zkjs") && !isPackage(""));
    }
    Bundle::setMainBundle(saved);
}

TEST_F(PlugInFolderTest, AWatchedFolderFollowsItsPlugIns)
{
    Ref<PlugInQuery> query = make<PlugInQuery>();
    query->addSource(make<DirectoryPlugInSource>(folder_));
    auto changes = std::make_shared<Changes>();
    query->addObserver(changes);
    query->startWatching();
    ASSERT_TRUE(query->sources()[0]->isWatching());
    auto waitFor = [&](const std::vector<std::string>& expected) {
        return RunLoop::main().runUntil([&] { return identifiers(query->allPlugIns()) == expected; }, 20);
    };

    write("Dropped.zkjs", action);
    EXPECT_TRUE(waitFor({"Dropped"}));
    EXPECT_EQ(changes->added, std::vector<std::string>{"Dropped"});

    write("Later/Deeper.zkjs", action); // a folder made after watching began
    EXPECT_TRUE(waitFor({"Deeper", "Dropped"}));

    fs::remove(folder_ / "Dropped.zkjs");
    EXPECT_TRUE(waitFor({"Deeper"}));
    EXPECT_EQ(changes->removed, std::vector<std::string>{"Dropped"});

    // A plug-in broken on disk shows its loading issue.
    write("Later/Deeper.zkjs", "/*{\"type\": \"nothing\"}*/");
    EXPECT_TRUE(waitFor({}));
    EXPECT_EQ(query->loadingIssues().size(), 1u);
}

TEST_F(PlugInFolderTest, AFolderThatDoesNotExistIsNotWatched)
{
    auto source = make<DirectoryPlugInSource>(folder_ / "missing");
    source->startWatching();
    EXPECT_FALSE(source->isWatching());
    EXPECT_TRUE(source->plugIns().empty());
}

} // namespace
} // namespace zk::Ravlet
