#include "MicrosoftProject/MPPFilter/MPPExporter/HNMSPEMPPExporter.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ProjectWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/Mappers/HNMSPEMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "exportZklxBundle:toMppURL:withMppTemplate: ";

std::string lowerExtension(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

Ref<VFXMLElement> readXml(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HNMSPEMappingError("Can not read '" + path.string() + "'");
    std::stringstream text;
    text << in.rdbuf();
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(text.str(), &error);
    if (!document || !document->rootElement())
        throw HNMSPEMappingError("Can not parse '" + path.string() + "': " + error.localizedDescription);
    return document->rootElement();
}

// The first destination that names nothing yet.
fs::path freeDestination(const fs::path& destination)
{
    std::error_code code;
    fs::path candidate = destination;
    for (int counter = 1; fs::exists(candidate, code) || fs::is_symlink(candidate, code); ++counter)
        candidate = destination.parent_path()
            / (destination.stem().string() + "-" + std::to_string(counter) + destination.extension().string());
    return candidate;
}

bool verifyRequest(const MppExportRequest& r, const std::function<void(const std::string&)>& log)
{
    const std::pair<bool, const char*> tests[] = {
        {r.bundle.empty(), "Source URL not specified."},
        {lowerExtension(r.bundle) != ".zklx", "Source must be a Zarvik 2 document bundle (.zklx directory)."},
        {r.destination.empty(), "Destination URL not specified."},
        {lowerExtension(r.destination) != ".mpp", "Destination must be a MS Project MPP document."},
        {r.mppTemplate.empty(), "Template URL not specified."},
        {lowerExtension(r.mppTemplate) != ".mpp", "Template must be a MS Project MPP document."},
    };
    for (const auto& [failed, text] : tests)
        if (failed) {
            log(std::string(kPrefix) + text);
            return false;
        }
    return true;
}

std::unique_ptr<HNMPPProject> mapBundle(const fs::path& bundle)
{
    Ref<VFXMLElement> toc = readXml(bundle / "__TOC.xml");
    Ref<VFXMLElement> project = toc->firstChildNamed("project");
    if (!project)
        throw HNMSPEMappingError("MSPEMPPExporter.exportZKLXBundle: No 'project' element found in source document.");
    Ref<VFXMLElement> window = toc->firstChildNamed("window");
    if (!window)
        throw HNMSPEMappingError("MSPEMPPExporter.exportZKLXBundle: No window elements found in source document.");
    Ref<VFXMLElement> editing = window->firstChildNamed("editing-scenario");
    const std::optional<std::string> editingID = editing ? std::optional(editing->characterData()) : std::nullopt;
    Ref<VFXMLElement> plan;
    std::vector<Ref<VFXMLElement>> baselines;
    for (const VFXMLChild& child : project->children()) {
        if (!child.isElement() || child.element()->name() != "scenario")
            continue;
        const std::string file = child.element()->attributeNamed("filename").value_or("");
        // Scenario files lie inside the package: a name that leaves it is refused.
        if (file.empty() || fs::path(file).is_absolute() || file.find("..") != std::string::npos)
            throw HNMSPEMappingError("Scenario file name '" + file + "' does not name a file of the package");
        Ref<VFXMLElement> scenario = readXml(bundle / file);
        if (editingID && child.element()->attributeNamed("id") == *editingID)
            plan = scenario;
        else
            baselines.push_back(scenario);
    }
    return HNMSPEMapper(plan, toc, baselines).map();
}

} // namespace

bool verifyWrittenMppFile(const fs::path& file, const HNMPPProject& project, std::string* reason)
{
    try {
        Ref<SSLRoot> root = make<SSLRoot>(file.c_str());
        if (root->lastError() != 0) {
            *reason = "the file is not a readable compound file";
            return false;
        }
        Error error;
        Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(file.string()).getMppReader(*root, false, &error);
        HNMSPIMPPTaskReader* tasks = reader && reader->projectReader() ? reader->projectReader()->taskReader() : nullptr;
        if (!tasks) {
            *reason = "the MPP reader refuses the file";
            return false;
        }
        for (const auto& task : project.tasks) {
            std::string name;
            const auto uid = int32_t(task->ID);
            const std::string expected = task->title ? truncateUnicodeString(*task->title, 0, 255) : "";
            if (!tasks->taskName(&name, uid, &error) || name != expected) {
                *reason = "task " + std::to_string(uid) + " reads back as '" + name + "', not '" + expected + "'";
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        *reason = e.what();
        return false;
    }
}

std::optional<fs::path> exportZklxBundle(const MppExportRequest& request)
{
    auto log = [&request](const std::string& line) {
        if (request.log)
            request.log(line);
    };
    if (!verifyRequest(request, log))
        return std::nullopt;
    fs::path destination = freeDestination(request.destination);
    log("MSPEXMLExporter: Exporting Zarvik document bundle to MPP file...");
    log("Input:  '" + request.bundle.string() + "'");
    log("Output: '" + destination.string() + "'");
    bool success = false;
    fs::path scratch = destination;
    scratch += ".part";
    scratch = freeDestination(scratch);
    try {
        log("Mapping Zarvik document ...");
        std::unique_ptr<HNMPPProject> project = mapBundle(request.bundle);
        if (!project)
            throw HNMSPEMappingError("The package holds no editing scenario");
        if (!HNMPP15ProjectWriter::writeProject(*project, scratch.string(), request.mppTemplate.string()))
            throw HNMSPEMappingError("The MPP file could not be written");
        std::string reason;
        if (!verifyWrittenMppFile(scratch, *project, &reason))
            throw HNMSPEMappingError("The written file does not read back: " + reason);
        // link() refuses an existing name, so a file that appeared meanwhile
        // is not overwritten either.
        while (::link(scratch.c_str(), destination.c_str()) != 0) {
            if (errno != EEXIST)
                throw HNMSPEMappingError("Can not name the file '" + destination.string() + "': " + std::strerror(errno));
            destination = freeDestination(destination);
        }
        success = true;
    } catch (const std::exception& e) {
        log(std::string("EXCEPTION: ") + e.what());
    }
    std::error_code ignored;
    fs::remove(scratch, ignored);
    log(std::string("MSPEMPPExporter: Finished with success=") + (success ? "YES" : "NO"));
    if (!success)
        return std::nullopt;
    return destination;
}

} // namespace zk
