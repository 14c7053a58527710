#pragma once
// A scratch plug-in folder for the plug-in tests: files are written from
// text, and the folder is removed afterwards.

#include "Ravlet/ScriptingSwitch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zk::Ravlet::testing {

class PlugInFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-plugin-tests-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setScriptingEnabled(true);
        setScriptingTargetName("Zarvik");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& relativePath, const std::string& text)
    {
        std::filesystem::path path = folder_ / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A package with one item script per entry ("action", "handler" or
    // "library" kind, identifier, script).
    struct Item {
        std::string kind;
        std::string identifier;
        std::string script;
    };
    std::filesystem::path package(const std::string& name, const std::string& identifier, const std::vector<Item>& items)
    {
        std::string libraries, actions, handlers;
        for (const Item& item : items) {
            std::string& list = item.kind == "library" ? libraries : item.kind == "action" ? actions : handlers;
            list += std::string(list.empty() ? "" : ",") + "{\"identifier\":\"" + item.identifier + "\"}";
            write(name + ".zkplugin/Resources/" + item.identifier + ".js", item.script);
        }
        write(name + ".zkplugin/manifest.json", "{\"identifier\":\"" + identifier + "\",\"libraries\":[" + libraries +
                                                    "],\"actions\":[" + actions + "],\"handlers\":[" + handlers + "]}");
        return folder_ / (name + ".zkplugin");
    }

    std::filesystem::path folder_;
};

} // namespace zk::Ravlet::testing
