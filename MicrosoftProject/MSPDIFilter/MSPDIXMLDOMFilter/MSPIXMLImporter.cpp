#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/MSPIXMLImporter.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

namespace {

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

[[noreturn]] void importFailure(const std::string& reason)
{
    throw MSPINamedException("MSPIXMLException", reason);
}

// Writes the document pretty-printed through a temporary file that then
// replaces the target, so that a failed write leaves no half file.
void writeAtomically(const HNMSPCXMLDocument& document, const fs::path& path)
{
    Data data = document.XMLDataWithOptions(HNMSPCXMLNodePrettyPrint);
    fs::path temporary = path;
    temporary += ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file)
        importFailure("Failed to write '" + path.string() + "'.");
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written)
        fs::rename(temporary, path, error);
    if (!written || error) {
        fs::remove(temporary, error);
        importFailure("Failed to write '" + path.string() + "'.");
    }
}

// The file of the template's actual scenario as its table of contents names
// it; "Actual.xml" when it names none, or names something other than one
// file of the package.
std::string actualScenarioFilename(HNMSPCXMLDocument& toc)
{
    std::optional<std::string> name =
        toc.rootElement()->stringValueForXQuery("project/scenario[@name='Actual']/@filename", nullptr);
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == ".." ||
        fs::path(*name).extension() != ".xml")
        return "Actual.xml";
    return *name;
}

} // namespace

fs::path mspFreeDestination(const fs::path& path)
{
    fs::path free = path;
    std::error_code error;
    for (int counter = 1; fs::exists(fs::symlink_status(free, error)); ++counter) {
        free = path;
        free.replace_filename(path.stem().string() + "-" + std::to_string(counter) + path.extension().string());
    }
    return free;
}

bool MSPIXMLImporter::importFromMspdiURL(const fs::path& source, const fs::path& toZklxBundleURL)
{
    destination_ = toZklxBundleURL;
    try {
        if (source.empty())
            importFailure("MSPIXMLImporter.importMSPDIData: Source URL not specified.");
        std::string extension = lowercased(source.extension().string());
        if (extension != ".xml" && extension != ".mspxml")
            importFailure("MSPIXMLImporter.importMSPDIData: Source must be a MS Project XML document.");
        if (toZklxBundleURL.empty())
            importFailure("MSPIXMLImporter.importMSPDIData: Destination URL not specified.");
        if (toZklxBundleURL.extension() != ".zklx")
            importFailure(
                "MSPIXMLImporter.importMSPDIData: Destination must be a ZK 2 document bundle (.zklx file).");
        std::error_code error;
        if (!fs::is_regular_file(source, error))
            importFailure("MSPIXMLImporter.importMSPDIData: Source must be a file system.");
        // The whole document is held in memory while it is mapped.
        if (fs::file_size(source, error) > kMaximumSourceSize)
            importFailure("MSPIXMLImporter.importMSPDIData: Source is larger than " +
                          std::to_string(kMaximumSourceSize >> 20) + " MB.");
        destination_ = mspFreeDestination(toZklxBundleURL);
        run(source);
        return true;
    } catch (const MSPINamedException& exception) {
        logError(std::string("Exception: ") + exception.name() + "\n" + exception.what() + "\n");
    } catch (const MSPEXMLException& exception) {
        logError(std::string("Exception: ") + MSPEXMLException::name() + "\n" + exception.what() + "\n");
    } catch (const std::logic_error& exception) {
        logError(std::string("Exception: NSInternalInconsistencyException\n") + exception.what() + "\n");
    } catch (const fs::filesystem_error& exception) {
        logError(std::string("Exception: MSPIXMLException\n") + exception.what() + "\n");
    }
    return false;
}

void MSPIXMLImporter::run(const fs::path& source)
{
    logInfo("MSPIXMLImporter: Importing XML (MSPDI) file to ZK 2 document bundle...");
    logInfo("Input:  '" + source.string() + "'");
    logInfo("Output: '" + destination_.string() + "'");

    auto templateURL = info_.find(kInfoZKLXTemplateUrl);
    if (templateURL == info_.end() || templateURL->second.empty())
        mspiFailure("URL of Template zklx document not specified.");
    std::error_code error;
    // Links inside the template are copied as links, never followed.
    fs::copy(templateURL->second, destination_, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error || !fs::is_directory(destination_))
        importFailure("MSPIMPPImporter importFromMppURL:toZklxBundleURL:Failed to copy ZK2 Template bundle to "
                      "destination directory.");

    logInfo("Begin loading XML document ...");
    std::optional<std::string> mspdiNamespace;
    Ref<HNMSPCXMLDocument> mspdi = newXmlDocFromUrlStripNamespace(source.string(), &mspdiNamespace);
    logInfo("Process XML DOM ...");
    std::optional<std::string> tocNamespace;
    Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((destination_ / "__TOC.xml").string(), &tocNamespace);
    std::string actualFile = actualScenarioFilename(*toc);
    Ref<HNMSPCXMLDocument> actual = newXmlDocFromUrlStripNamespace((destination_ / actualFile).string(), nullptr);

    info_.erase(kInfoMSPBaselineNumber);
    info_[kInfoZKLXScenarioName] = "Actual";
    Ref<HNMSPCXMLDocument> actualScenario;
    {
        MSPIMapper mapper(mspdi, mspdiNamespace, actual, toc, info_);
        mapper.map();
        actualScenario = mapper.zklxXmlDoc();
    }
    if (!actualScenario)
        importFailure("MSPIXMLImporter.importMSPDIData: The document holds no plan.");
    writeAtomically(*actualScenario, destination_ / actualFile);

    for (int number = 0; number <= 10; ++number) {
        std::string name = number == 0 ? std::string("Baseline") : "Baseline" + std::to_string(number);
        info_[kInfoMSPBaselineNumber] = std::to_string(number);
        info_[kInfoZKLXScenarioName] = name;
        Ref<HNMSPCXMLDocument> scenario;
        {
            MSPIMapper mapper(mspdi, mspdiNamespace, actual, toc, info_);
            mapper.map();
            scenario = mapper.zklxXmlDoc();
        }
        info_.erase(kInfoMSPBaselineNumber);
        info_.erase(kInfoZKLXScenarioName);
        if (scenario)
            writeAtomically(*scenario, destination_ / (name + ".xml"));
    }

    if (tocNamespace)
        toc->rootElement()->addNamespace(HNMSPCXMLNode::namespaceWithName("", *tocNamespace));
    writeAtomically(*toc, destination_ / "__TOC.xml");
}

} // namespace zk
