// Reading plug-in files: the manifest rules of both forms, string tables,
// and the checks that keep a plug-in inside its own folder and its files
// within bounds.

#include "Ravlet/API/URLText.h"
#include "Ravlet/JSONText.h"
#include "Ravlet/PlugIn.h"
#include "Ravlet/tests/PlugInFixture.h"

namespace zk::Ravlet {
namespace {

namespace fs = std::filesystem;
using testing::PlugInFolderTest;

class PlugInLoaderTest : public PlugInFolderTest {
protected:
    Ref<PlugIn> load(const fs::path& path, std::string* failure = nullptr, std::vector<std::string>* warnings = nullptr)
    {
        Error error;
        Ref<PlugIn> plugIn = PlugIn::load(
            path, [&](const std::string& warning) { if (warnings) warnings->push_back(warning); }, &error);
        if (failure)
            *failure = error.localizedDescription;
        return plugIn;
    }
};

TEST_F(PlugInLoaderTest, SingleFileManifests)
{
    struct Case {
        std::string text;
        std::string failure; // empty: loads
    };
    const std::string script = "\nnew PlugIn.Action(function () {});\n";
    for (const Case& c : std::vector<Case>{
             {"/*{\"type\": \"action\"}*/" + script, ""},
             {"/*{\"type\": \"action\", \"author\": 3}*/" + script, ""},
             {"/*{\"type\": \"Action\"}*/" + script, "Unknown plug-in type in JSON manifest for "},
             {"/*{\"type\": \"action\", \"targets\": \"Zarvik\"}*/" + script,
              "JSON manifest has `targets` key that is not an array of strings"},
             {"/*{\"type\": \"action\", \"targets\": [\"Other\"]}*/" + script,
              "This plug-in specifies allowed targets of \"Other\", which doesn't contain \"Zarvik\"."},
             {"/*{\"type\": \"action\"}*/" + script + "var s = \"}*/\";", "Extra manifest comment delimiter found in "},
             {"/*{}*/" + script, "Cannot find manifest comment delimited by /*{ ... }*/ in "},
             {"/*{\"type\": \"action\", \"version\": \"x.y\"}*/", "Error parsing version from JSON manifest for "},
             {"/*{\"type\": [}*/", "Error parsing JSON manifest for "},
             {"/*{\"type\": \"action\"}*/\xff", "Cannot parse the contents of "},
         }) {
        std::string failure;
        Ref<PlugIn> plugIn = load(write("Tool.zkjs", c.text), &failure);
        if (c.failure.empty()) {
            ASSERT_TRUE(plugIn) << c.text << ": " << failure;
            EXPECT_EQ(plugIn->identifier(), "Tool");
            EXPECT_EQ(plugIn->displayName(), "Tool");
            EXPECT_EQ(plugIn->author(), "");
            ASSERT_EQ(plugIn->actions().size(), 1u);
            EXPECT_EQ(plugIn->actions()[0].identifier, "Tool");
            EXPECT_EQ(plugIn->actions()[0].source.text, script);
        } else {
            EXPECT_FALSE(plugIn) << c.text;
            EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.text << ": " << failure;
        }
    }
}

TEST_F(PlugInLoaderTest, PackageManifestsNameTheKeyPathOfTheirFault)
{
    write("P.zkplugin/Resources/go.js", "new PlugIn.Action(function () {});");
    write("P.zkplugin/Resources/go-on.js", "new PlugIn.Action(function () {});");
    struct Case {
        std::string manifest;
        std::string failure; // empty: loads
    };
    for (const Case& c : std::vector<Case>{
             {R"({"identifier": "p", "version": "", "actions": [{"identifier": "go"}]})", ""},
             {R"({"identifier": "p"})", ""},
             {R"({"identifier": "p", "actions": {"identifier": "go"}})",
              "Value at the path \"actions\" is not an array of NSDictionary."},
             {R"({"identifier": "p", "actions": [{"identifier": ""}]})", "Missing value at path \"actions[0].identifier\"."},
             {R"({"identifier": "p", "actions": [{}]})", "Missing value at path \"actions[0]\"."},
             {R"({"identifier": "p", "actions": [{"identifier": "go-on"}]})", "Invalid identifier \"go-on\"."},
             {R"({"identifier": "p", "actions": [{"identifier": "gone"}]})", "Unable to find the script \"gone.js\"."},
             {R"({"identifier": "p", "version": 3})", "Value at the path \"version\" is not a String."},
             {R"({"identifier": "p", "version": "one"})",
              "Could not parse value at path \"version\": The string \"one\" is not a valid version number."},
             {R"({"identifier": "p", "handlers": [{"identifier": "go", "classes": [1]}]})",
              "Value at the path \"handlers[0].classes\" is not an array of String."},
             {R"({})", "Missing value at path \"\"."},
         }) {
        write("P.zkplugin/manifest.json", c.manifest);
        std::string failure;
        Ref<PlugIn> plugIn = load(folder_ / "P.zkplugin", &failure);
        if (c.failure.empty()) {
            ASSERT_TRUE(plugIn) << c.manifest << ": " << failure;
            EXPECT_EQ(plugIn->version()->cleanVersionString(), "0.0.1");
            EXPECT_EQ(plugIn->author(), "Unknown");
        } else {
            EXPECT_FALSE(plugIn) << c.manifest;
            EXPECT_EQ(failure, c.failure) << c.manifest;
        }
    }
}

TEST_F(PlugInLoaderTest, LabelsComeFromTheStringTableWithDeprecatedKeysWarned)
{
    write("P.zkplugin/manifest.json", R"({"identifier": "p", "actions": [{"identifier": "go"}]})");
    write("P.zkplugin/Resources/go.js", "new PlugIn.Action(function () {});");
    write("P.zkplugin/Resources/go.strings", "/* labels */\n\"label\" = \"Go \\\"now\\\"\";\ntoolbarLabel = \"Go!\";\n");
    std::vector<std::string> warnings;
    Ref<PlugIn> plugIn = load(folder_ / "P.zkplugin", nullptr, &warnings);
    ASSERT_TRUE(plugIn);
    const PlugIn::Action& action = plugIn->actions()[0];
    EXPECT_EQ(action.label, "Go \"now\"");
    EXPECT_EQ(action.shortLabel, "Go!");
    EXPECT_EQ(action.mediumLabel, "Go!");
    EXPECT_EQ(action.longLabel, "Go!");
    EXPECT_EQ(action.paletteLabel, "Go \"now\"");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Deprecated string table key \"toolbarLabel\" used;", 0), 0u);
}

TEST_F(PlugInLoaderTest, NothingOutsideThePackageIsRead)
{
    write("secret.js", "new PlugIn.Action(function () { /* not ours */ });");
    write("P.zkplugin/manifest.json",
          R"({"identifier": "p", "actions": [{"identifier": "evil", "image": "../../secret.js"}]})");
    fs::create_directories(folder_ / "P.zkplugin/Resources");
    fs::create_symlink(folder_ / "secret.js", folder_ / "P.zkplugin/Resources/evil.js");
    std::string failure;
    EXPECT_FALSE(load(folder_ / "P.zkplugin", &failure));
    EXPECT_EQ(failure, "Unable to find the script \"evil.js\".");

    // An image name that leads out falls back on the default image.
    fs::remove(folder_ / "P.zkplugin/Resources/evil.js");
    write("P.zkplugin/Resources/evil.js", "new PlugIn.Action(function () {});");
    Ref<PlugIn> plugIn = load(folder_ / "P.zkplugin", &failure);
    ASSERT_TRUE(plugIn) << failure;
    EXPECT_FALSE(plugIn->actions()[0].imagePath);

    PlugInResources resources(folder_ / "P.zkplugin");
    for (const char* path : {"../secret.js", "/etc/passwd", "Resources/../../secret.js", ""}) {
        Error error;
        EXPECT_FALSE(resources.data(path, 1024, &error)) << path;
        EXPECT_EQ(error.code, PlugInResourceOutsidePackage) << path;
    }
}

TEST_F(PlugInLoaderTest, StringTablesAndJSONAreBounded)
{
    std::string many;
    for (size_t i = 0; i <= plugInMaximumStringTableEntries; ++i)
        many += "k" + std::to_string(i) + " = v;\n";
    Error error;
    EXPECT_FALSE(parseStringTable(many, &error));
    EXPECT_EQ(error.code, PlugInResourceTooLarge);
    EXPECT_FALSE(parseStringTable(std::string(plugInMaximumStringTableSize + 1, ' '), &error));
    EXPECT_EQ(error.code, PlugInResourceTooLarge);
    EXPECT_FALSE(parseStringTable("\"a\" = \"b\"", &error));
    EXPECT_FALSE(parseStringTable("\"a\" = \"unterminated;", &error));
    std::optional<StringTableEntries> entries = parseStringTable("\xEF\xBB\xBF// c\n\"a\" = \"\\U00e9\\n\"; b;", &error);
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)["a"], "\xC3\xA9\n");
    EXPECT_EQ((*entries)["b"], "b");

    std::string reason;
    EXPECT_FALSE(parseJSON(std::string(jsonMaximumDepth + 2, '[') + std::string(jsonMaximumDepth + 2, ']'), &reason));
    EXPECT_NE(reason.find("nesting is too deep"), std::string::npos);
    std::optional<zk::Value> parsed = parseJSON(R"({"a": [1, 2.5, "\ud83d\ude00", true, null]})", &reason);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(jsonText(*parsed).value_or(""), "{\"a\":[1,2.5,\"\xF0\x9F\x98\x80\",true,null]}");
    EXPECT_FALSE(parseJSON("{} x", &reason));
}

} // namespace
} // namespace zk::Ravlet
