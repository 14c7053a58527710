#include "MicrosoftProject/MPPFilter/MppFilterCommandLine.h"

#include "MicrosoftProject/MPPFilter/MPPExporter/HNMSPEMPPExporter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPImporter.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zk {
namespace fs = std::filesystem;

namespace {

constexpr const char* kMPPExportPreferencesName = "com.varoworks.Zarvik2.MSPExportMPP";
constexpr const char* kMPPImportPreferencesName = "com.varoworks.Zarvik2.MSPImportMPP";
constexpr const char* kIncludeInputExtensionKey = "IncludeInputExtension";
constexpr const char* kOverwriteFilterTargetKey = "OverwriteFilterTarget";
constexpr const char* kArgumentException = "CommandLineArgumentException";
constexpr const char* kNotFoundException = "FileNotFoundException";

void log(const std::string& line)
{
    logInfo(line);
}

// Replaces every "%@" of the text with the process name.
std::string withProcessName(std::string text, const std::string& processName)
{
    for (size_t at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + processName.size()))
        text.replace(at, 2, processName);
    return text;
}

const char* const kCombinedUsage =
    "\nImporter Usage:\n  %@ --template-path <ZKLX_template_path> <input_MPP_path> <[output_folder_path]> "
    "[-accept-downgraded]\n  %@ --template-path <ZKLX_template_path> --input-list <input_list_file_path> "
    "<[output_folder_path]> [-accept-downgraded]\nExporter Usage:\n  %@ -export --template-path <MPP_template_path> "
    "<input_ZKLX_path> [<output_folder_path>]\n  %@ -export --template-path <MPP_template_path> <input_ZKLX_path> "
    "[<output_MPP_path>]\n  %@ -export --template-path <MPP_template_path> --input-list <input_list_file_path> "
    "[<output_folder_path>]";
const char* const kExportUsage =
    "Exporter Usage:\n  %@ -export --template-path <MPP_template_path> <input_ZKLX_path> [<output_folder_path>]\n  "
    "%@ -export --template-path <MPP_template_path> <input_ZKLX_path> [<output_MPP_path>]\n  %@ -export "
    "--template-path <MPP_template_path> --input-list <input_list_file_path> [<output_folder_path>]";
const char* const kImportUsageBracketed =
    "Importer Usage:\n  %@ --template-path <ZKLX_template_path> <input_MPP_path> <[output_folder_path]> "
    "[-accept-downgraded]\n  %@ --template-path <ZKLX_template_path> --input-list <input_list_file_path> "
    "<[output_folder_path]>  [-accept-downgraded]";
const char* const kImportUsage =
    "Importer Usage:\n  %@ --template-path <ZKLX_template_path> <input_MPP_path> <output_folder_path> "
    "[-accept-downgraded]\n  %@ --template-path <ZKLX_template_path> --input-list <input_list_file_path> "
    "<output_folder_path>  [-accept-downgraded]";

// The two settings of a direction, from its defaults domain file beside the
// user's defaults; a missing file or key reads as false.
struct FilterSettings {
    bool includeInputExtension = false;
    bool overwriteFilterTarget = false;
};

FilterSettings readSettings(const char* domain)
{
    FilterSettings settings;
    fs::path defaults = UserDefaults::defaultFilePath();
    if (defaults.empty())
        return settings;
    fs::path file = defaults.parent_path() / (std::string(domain) + ".plist");
    std::error_code code;
    if (!fs::is_regular_file(file, code))
        return settings;
    UserDefaults values(file);
    settings.includeInputExtension = values.boolForKey(kIncludeInputExtensionKey);
    settings.overwriteFilterTarget = values.boolForKey(kOverwriteFilterTargetKey);
    return settings;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string extensionOf(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

// The path made absolute with "~" expanded and "." and ".." resolved.
fs::path standardized(const std::string& path)
{
    std::string text = path;
    if (!text.empty() && text[0] == '~') {
        const char* home = std::getenv("HOME");
        if (home && (text.size() == 1 || text[1] == '/'))
            text = std::string(home) + text.substr(1);
    }
    std::error_code code;
    fs::path absolute = fs::absolute(text, code);
    return (code ? fs::path(text) : absolute).lexically_normal();
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Splits at every newline character: LF, CR, VT, FF, NEL, LS and PS.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (size_t at = 0; at < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        size_t length = 0;
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
            length = 1;
        else if (text.compare(at, 2, "\u0085") == 0)
            length = 2;
        else if (text.compare(at, 3, "\u2028") == 0 || text.compare(at, 3, "\u2029") == 0)
            length = 3;
        if (length) {
            pieces.push_back(piece);
            piece.clear();
            at += length;
        } else {
            piece += char(c);
            ++at;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

// The inputs named by a list file: its lines that are neither empty nor
// comments ("::" first), untrimmed, in file order.
std::vector<std::string> readInputList(const std::string& listPath)
{
    fs::path path = standardized(listPath);
    std::error_code code;
    if (!fs::exists(path, code) || fs::is_directory(path, code))
        throw HNMSPINamedException(kNotFoundException, "Input list not found or it is a directory: " + path.string());
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        throw HNMSPINamedException(kNotFoundException, "Input list file could not be read or empty: " + path.string());
    std::vector<std::string> pieces = splitLines(text.str());
    if (pieces.empty())
        throw HNMSPINamedException(kNotFoundException, "Input list could not be built or empty: " + path.string());
    std::vector<std::string> inputs;
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece.rfind("::", 0) == 0)
            continue;
        log("    " + quoted(piece));
        inputs.push_back(piece);
    }
    return inputs;
}

} // namespace

int mppFilterMain(const std::vector<std::string>& arguments)
{
    std::string processName = arguments.empty() ? "MppFilterTool" : fs::path(arguments[0]).filename().string();
    std::string listed = "(";
    for (size_t index = 0; index < arguments.size(); ++index)
        listed += (index ? ",\n    " : "\n    ") + quoted(arguments[index]);
    log("Command line arguments: " + listed + "\n)");
    if (arguments.size() <= 3) {
        log("Too few arguments." + withProcessName(kCombinedUsage, processName));
        return -1;
    }
    if (arguments[1] == "-export")
        return runExportCommandLine(arguments, processName) ? 0 : -1;
    return runImportCommandLine(arguments, processName);
}

bool runExportCommandLine(const std::vector<std::string>& arguments, const std::string& processName)
{
    FilterSettings settings = readSettings(kMPPExportPreferencesName);
    bool succeeded = false;
    try {
        if (arguments.size() < 6 || arguments[1] != "-export" || arguments[2] != "--template-path")
            throw HNMSPINamedException(kArgumentException,
                                       "Too few arguments. " + withProcessName(kExportUsage, processName));
        log("Start exporting...");
        const std::string& templateArgument = arguments[3];
        if (lowercase(extensionOf(templateArgument)) != "mpp")
            throw HNMSPINamedException(kArgumentException, "Template is not a valid MPP file: '" + templateArgument + "'");
        fs::path templatePath = standardized(templateArgument);
        std::error_code code;
        if (!fs::exists(templatePath, code) || fs::is_directory(templatePath, code))
            throw HNMSPINamedException(kNotFoundException, "MPP template file not found: " + templatePath.string());
        log("MPP Template URL: 'file://" + templatePath.string() + "'");

        std::vector<std::string> inputs;
        size_t outputPosition = 5;
        if (arguments[4] == "--input-list") {
            log("### Import files from the list:");
            inputs = readInputList(arguments[5]);
            outputPosition = 6;
        } else {
            log("### Export single file: " + quoted(arguments[4]));
            inputs.push_back(arguments[4]);
        }
        succeeded = true; // a list without usable lines exports nothing and succeeds
        for (const std::string& input : inputs) {
            if (input.empty() || input.rfind("::", 0) == 0)
                continue;
            if (lowercase(extensionOf(input)) != "zklx")
                throw HNMSPINamedException(kArgumentException, "Input file is not a valid ZKLX doc folder: '" + input + "'");
            fs::path inputPath = standardized(input);
            if (!fs::exists(inputPath, code))
                throw HNMSPINamedException(kNotFoundException, "Input file not found: " + inputPath.string());
            if (!fs::is_directory(inputPath, code))
                throw HNMSPINamedException(kNotFoundException, "Input file is not a bundle (folder): " + inputPath.string());
            log("### Export from URL: 'file://" + inputPath.string() + "/'");

            std::string name = inputPath.stem().string() + (settings.includeInputExtension ? ".zklx" : "");
            fs::path outputPath = inputPath.parent_path() / (name + ".mpp");
            if (arguments.size() > outputPosition) {
                fs::path given = standardized(arguments[outputPosition]);
                if (fs::is_directory(given, code)) {
                    outputPath = given / (name + ".mpp");
                } else {
                    if (extensionOf(given.string()) != "mpp")
                        throw HNMSPINamedException(kArgumentException,
                                                   "Output file extension is not 'mpp': " + given.string() + ".");
                    outputPath = given;
                }
            }
            log("outputFilePath='" + outputPath.string() + "'");
            if (settings.overwriteFilterTarget)
                fs::remove(outputPath, code);
            log("### Write to URL: 'file://" + outputPath.string() + "'");
            MppExportRequest request{inputPath, outputPath, templatePath, [](const std::string& line) { log(line); }};
            succeeded = exportZklxBundle(request).has_value();
            log("### Exporting of " + inputPath.string() + ": " + (succeeded ? "SUCCEEDED" : "FAILED") + ".");
        }
    } catch (const HNMSPINamedException& exception) {
        log("EXCEPTION: " + exception.name() + "\n" + exception.what());
        return false;
    }
    return succeeded;
}

int32_t runImportCommandLine(const std::vector<std::string>& arguments, const std::string& processName)
{
    FilterSettings settings = readSettings(kMPPImportPreferencesName);
    int32_t status = -1;
    try {
        if (arguments.size() < 4 || arguments[1] != "--template-path")
            throw HNMSPINamedException(kArgumentException,
                                       "Too few arguments. " + withProcessName(kImportUsageBracketed, processName));
        log("Start importing...");
        const std::string& templateArgument = arguments[2];
        if (lowercase(extensionOf(templateArgument)) != "zklx")
            throw HNMSPINamedException(kArgumentException,
                                       "Template is not a valid ZKLX doc folder: '" + templateArgument + "'");
        fs::path templatePath = standardized(templateArgument);
        std::error_code code;
        if (!fs::is_directory(templatePath, code))
            throw HNMSPINamedException(kNotFoundException, "ZKLX template doc folder not found: " + templatePath.string());
        log("ZKLX Template URL: 'file://" + templatePath.string() + "/'");

        std::vector<std::string> inputs;
        size_t outputPosition = 4;
        if (arguments[3] == "--input-list") {
            log("### Import files from the list:");
            if (arguments.size() < 5)
                throw HNMSPINamedException(kArgumentException,
                                           "Wrong arguments. " + withProcessName(kImportUsage, processName));
            inputs = readInputList(arguments[4]);
            outputPosition = 5;
        } else {
            log("### Import single file: " + quoted(arguments[3]));
            inputs.push_back(arguments[3]);
        }
        bool acceptDowngraded = arguments.back() == "-accept-downgraded";

        for (const std::string& input : inputs) {
            if (input.empty() || input.rfind("::", 0) == 0)
                continue;
            std::string extension = lowercase(extensionOf(input));
            if (extension != "mpp" && extension != "mpt")
                throw HNMSPINamedException(kArgumentException, "Input file is not MPP: '" + input + "'");
            fs::path inputPath = standardized(input);
            if (!fs::exists(inputPath, code))
                throw HNMSPINamedException(kNotFoundException, "Input file not found: " + inputPath.string());
            if (fs::is_directory(inputPath, code))
                throw HNMSPINamedException(kNotFoundException, "Input file is a directory: " + inputPath.string());
            log("### Import from URL: 'file://" + inputPath.string() + "'");

            fs::path outputFolder = inputPath.parent_path();
            if (arguments.size() > outputPosition && arguments[outputPosition] != "-accept-downgraded")
                outputFolder = standardized(arguments[outputPosition]);
            if (!fs::is_directory(outputFolder, code))
                throw HNMSPINamedException(kNotFoundException, "Output directoty not found: " + outputFolder.string());

            std::string name = inputPath.stem().string();
            if (settings.includeInputExtension)
                name += "." + extension;
            fs::path bundlePath = outputFolder / (name + ".zklx");
            log("zklxBundlePath='" + bundlePath.string() + "'");
            if (settings.overwriteFilterTarget)
                fs::remove_all(bundlePath, code);
            else
                bundlePath = HNMSPIMPPImporter::freePath(bundlePath);

            log("### Write to URL (bundle): 'file://" + bundlePath.string() + "/'");
            ValueDictionary info;
            info[kInfoMSPProjectName] = Value(inputPath.stem().string());
            info[kInfoZKLXTemplateUrl] = Value(templatePath.string());
            HNMSPIMPPImporter importer(info, [](const std::string& line) { log(line); });
            Error error;
            if (importer.importFromMppURL(inputPath, bundlePath, acceptDowngraded, &error)) {
                status = 0;
                log("### Importer SUCCEEDED");
            } else {
                status = int32_t(error.code);
                log("### Importer FAILED: error code(" + std::to_string(status) + "): " + error.localizedDescription);
                if (!importer.writtenBundlePath().empty())
                    fs::remove_all(importer.writtenBundlePath(), code);
            }
        }
    } catch (const HNMSPINamedException& exception) {
        log("EXCEPTION: " + exception.name() + "\n" + exception.what());
    }
    log("Final clean up.");
    return status;
}

} // namespace zk
