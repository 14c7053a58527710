#include "MicrosoftProject/MSPDIFilter/MSPDIExport/XmlExportTool.h"

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXMLExporter.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace zk {

namespace fs = std::filesystem;

namespace {

constexpr const char* kXmlExportToolPreferencesName = "com.varoworks.Zarvik2.MSPExportMSPDI";
constexpr const char* kIncludeInputExtensionKey = "IncludeInputExtension";
constexpr const char* kOverwriteFilterTargetKey = "OverwriteFilterTarget";

struct Settings {
    bool includeInputExtension = false;
    bool overwriteFilterTarget = false;
};

Settings readSettings()
{
    Settings settings;
    fs::path defaults = UserDefaults::defaultFilePath();
    if (defaults.empty())
        return settings;
    fs::path file = defaults.parent_path() / (std::string(kXmlExportToolPreferencesName) + ".plist");
    std::error_code code;
    if (!fs::is_regular_file(file, code))
        return settings;
    UserDefaults values(file);
    settings.includeInputExtension = values.boolForKey(kIncludeInputExtensionKey);
    settings.overwriteFilterTarget = values.boolForKey(kOverwriteFilterTargetKey);
    return settings;
}

[[noreturn]] void argumentFailure(const std::string& reason)
{
    throw MSPINamedException("CommandLineArgumentException", reason);
}

[[noreturn]] void fileFailure(const std::string& reason) { throw MSPINamedException("FileNotFoundException", reason); }

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

fs::path standardized(const std::string& path) { return fs::path(path).lexically_normal(); }

bool skipped(const std::string& entry) { return entry.empty() || entry.rfind("::", 0) == 0; }

// Entries of a list file: every newline character ends one.
std::vector<std::string> listEntries(const std::string& text)
{
    std::vector<std::string> entries;
    std::string entry;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            entries.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    entries.push_back(entry);
    return entries;
}

fs::path outputPath(const std::optional<std::string>& argument, const fs::path& parent, const std::string& baseName,
                    const Settings& settings)
{
    std::string name = baseName + (settings.includeInputExtension ? ".zklx.xml" : ".xml");
    if (!argument)
        return parent / name;
    fs::path given = standardized(*argument);
    std::error_code code;
    if (fs::is_directory(given, code))
        return given / name;
    if (given.extension() != ".xml")
        argumentFailure("Output file extension is not 'xml': " + given.string() + ".");
    return given;
}

} // namespace

int xmlExportToolMain(const std::vector<std::string>& arguments)
{
    logInfo("XmlExportTooler Runner");
    const Settings settings = readSettings();
    std::optional<bool> result;
    try {
        const std::string program = arguments.empty() ? "XmlExportTool" : fs::path(arguments[0]).filename().string();
        if (arguments.size() < 2)
            argumentFailure("Too few arguments. Need at least input bundle.\nUsage:\n  " + program +
                            " <input_ZKLX_bundle_path> [<output_path>]\n  " + program +
                            " --input-list <input_list_path>  [<output_path>]\n<output_path> is either an exported "
                            "XML file, or a directory to write XML file to.");
        std::vector<std::string> entries;
        std::optional<std::string> output;
        if (arguments[1] == "--input-list") {
            logInfo("### Export files from the list:");
            if (arguments.size() < 3)
                argumentFailure("No input list found in command line.");
            fs::path list = standardized(arguments[2]);
            std::error_code code;
            if (!fs::exists(list, code) || fs::is_directory(list, code))
                fileFailure("Input list not found or it is a directory: " + list.string());
            std::ifstream in(list, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (!in || !isValidUTF8(text.str()))
                fileFailure("Input list file could not be read or empty: " + list.string());
            for (const std::string& entry : listEntries(text.str()))
                if (!skipped(entry)) {
                    logInfo("    \"" + entry + "\"");
                    entries.push_back(entry);
                }
            if (arguments.size() > 3)
                output = arguments[3];
        } else {
            logInfo("### Export single file: \"" + arguments[1] + "\"");
            entries.push_back(arguments[1]);
            if (arguments.size() > 2)
                output = arguments[2];
        }
        for (const std::string& entry : entries) {
            if (skipped(entry))
                continue;
            if (lowercase(fs::path(entry).extension().string()) != ".zklx")
                argumentFailure("Input file is not a valid ZKLX doc folder: '" + entry + "'");
            fs::path input = standardized(entry);
            if (!input.has_filename())
                input = input.parent_path();
            std::error_code code;
            if (!fs::exists(input, code))
                fileFailure("Input file not found: " + input.string());
            if (!fs::is_directory(input, code))
                fileFailure("Input file is not a bundle (folder): " + input.string());
            const std::string baseName = input.stem().string();
            const fs::path parent = input.parent_path();
            logInfo("### Export from URL: '" + fs::absolute(input, code).string() + "/'");
            fs::path target = outputPath(output, parent, baseName, settings);
            if (settings.overwriteFilterTarget && fs::exists(fs::symlink_status(target, code)))
                fs::remove_all(target, code);
            const bool stoodBefore = fs::exists(fs::symlink_status(target, code));
            logInfo("### Write to URL: '" + fs::absolute(target, code).string() + "'");
            MSPEXMLExporter::Info info{{kInfoMSPProjectName, baseName}};
            bool succeeded = MSPEXMLExporter(info).exportZKLXBundle(input, target);
            logInfo(std::string("### Exporter ") + (succeeded ? "SUCCEEDED" : "FAILED") + ".");
            if (!succeeded && !stoodBefore && fs::exists(fs::symlink_status(target, code)))
                fs::remove(target, code);
            result = succeeded;
        }
    } catch (const MSPINamedException& exception) {
        logError(std::string("Exception: ") + exception.name() + "\n" + exception.what());
    }
    return result.value_or(false) ? 0 : 1;
}

} // namespace zk
