#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXMLExporter.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/MSPIXMLImporter.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "Platform/Foundation/Diagnostics.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void exportFailure(const std::string& reason) { throw MSPINamedException("MSPEXMLException", reason); }

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A name inside the package: one plain file name, never a path out of it.
bool isPackageMember(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Writes the bytes to a new file beside the target, flushes them to disk and
// renames the file into place; throws when any step fails, leaving nothing.
void writeAtomically(const std::string& bytes, const fs::path& path)
{
    fs::path temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid());
    FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file)
        exportFailure("Failed to write '" + path.string() + "'.");
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = ::fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written)
        fs::rename(temporary, path, error);
    if (!written || error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        exportFailure("Failed to write '" + path.string() + "'.");
    }
}

} // namespace

bool MSPEXMLExporter::exportZKLXBundle(const fs::path& bundle, const fs::path& toURL)
{
    destination_ = toURL;
    try {
        if (bundle.empty())
            exportFailure("MSPEXMLExporter.exportZKLXBundle: Source URL not specified.");
        const fs::path named = bundle.has_filename() ? bundle : bundle.parent_path();
        if (lowercased(named.extension().string()) != ".zklx")
            exportFailure("MSPEXMLExporter.exportZKLXBundle: Source must be a Zarvik 2 document bundle (.zklx "
                          "directory).");
        if (toURL.empty())
            exportFailure("MSPEXMLExporter.exportZKLXBundle: Destination URL not specified.");
        if (lowercased(toURL.extension().string()) != ".xml")
            exportFailure("MSPEXMLExporter.exportZKLXBundle: Destination must be a MS Project XML document.");
        destination_ = mspFreeDestination(toURL);
        run(bundle);
        return true;
    } catch (const MSPINamedException& exception) {
        logError(std::string("Exception: ") + exception.name() + "\n" + exception.what() + "\n");
    } catch (const MSPEXMLException& exception) {
        logError(std::string("Exception: ") + MSPEXMLException::name() + "\n" + exception.what() + "\n");
    } catch (const std::logic_error& exception) {
        logError(std::string("Exception: NSInternalInconsistencyException\n") + exception.what() + "\n");
    } catch (const fs::filesystem_error& exception) {
        logError(std::string("Exception: MSPEXMLException\n") + exception.what() + "\n");
    }
    return false;
}

void MSPEXMLExporter::run(const fs::path& bundle)
{
    logInfo("MSPEXMLExporter: Exporting ZK 2 document bundle to XML (MSPDI) file...");
    logInfo("Input:  '" + bundle.string() + "'");
    logInfo("Output: '" + destination_.string() + "'");

    Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((bundle / "__TOC.xml").string(), nullptr);
    MSPENode root = xmlDocGetRootElement(toc->xmlDoc());
    std::vector<MSPENode> projects = mspeChildren(root, "project");
    if (projects.empty())
        exportFailure("MSPEXMLExporter.exportZKLXBundle: No 'project' element found in source document.");
    MSPENode project = projects.back();
    std::vector<MSPENode> windows = mspeChildren(root, "window");
    if (windows.empty())
        exportFailure("MSPEXMLExporter.exportZKLXBundle: No window elements found in source document.");
    std::optional<std::string> editing = mspeChildText(windows.front(), "editing-scenario");
    std::optional<std::string> comparison = mspeChildText(windows.front(), "comparison-scenario");

    Ref<HNMSPCXMLDocument> plan;
    std::vector<Ref<HNMSPCXMLDocument>> baselines;
    for (MSPENode scenario : mspeChildren(project, "scenario")) {
        std::optional<std::string> id = mspeAttribute(scenario, "id");
        std::string filename = mspeAttribute(scenario, "filename").value_or("");
        auto load = [&] {
            if (!isPackageMember(filename))
                exportFailure("MSPEXMLExporter.exportZKLXBundle: Scenario file '" + filename +
                              "' is not a file of the document bundle.");
            return newXmlDocFromUrlStripNamespace((bundle / filename).string(), nullptr);
        };
        if (id && editing && *id == *editing)
            plan = load();
        else if (id && comparison && *id == *comparison)
            baselines.push_back(load());
        else
            logInfo("Baseline \"" + mspeAttribute(scenario, "name").value_or("") +
                    "\" will not be exported because it is not the baseline visible in the front Zarvik document "
                    "window.");
    }

    MSPEMapper mapper(plan, toc, baselines);
    mapper.map();
    if (!mapper.mspdiXmlDoc())
        exportFailure("MSPEXMLExporter.exportZKLXBundle: The document bundle holds no plan to export.");
    writeAtomically(mapper.mspdiXmlDoc()->serialize(), destination_);
}

} // namespace zk
