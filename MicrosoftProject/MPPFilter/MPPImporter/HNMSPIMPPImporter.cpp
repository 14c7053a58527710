#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPImporter.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace zk {
namespace fs = std::filesystem;

namespace {

constexpr const char* kImporterException = "ZKMPPImporterException";
constexpr const char* kCheckPrefix = "MSPIMPPImporter importFromMppURL:toZklxBundleURL: ";

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The extension without its dot, lower-cased.
std::string extensionOf(const fs::path& path)
{
    std::string extension = path.extension().string();
    return lowercase(extension.empty() ? extension : extension.substr(1));
}

bool isFileSystemPath(const fs::path& path)
{
    return path.string().find("://") == std::string::npos;
}

// Writes the document pretty printed to a temporary file beside the target
// and moves it over the target, so that a reader never sees half a file.
void writeDocumentAtomically(const HNMSPCXMLDocument& document, const fs::path& target)
{
    Data bytes = document.XMLDataWithOptions(HNMSPCXMLNodePrettyPrint | HNMSPCXMLNodeCompactEmptyElement);
    fs::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out)
            throw HNMSPINamedException(kImporterException, "Failed to write '" + target.string() + "'.");
    }
    std::error_code code;
    fs::rename(temporary, target, code);
    if (code) {
        fs::remove(temporary, code);
        throw HNMSPINamedException(kImporterException, "Failed to write '" + target.string() + "'.");
    }
}

// The file of the template's actual scenario: the one its table of contents
// names for "Actual" when that is a plain file name, else "Actual.xml".
std::string templateActualScenarioFile(HNMSPCXMLDocument& toc)
{
    Ref<HNMSPCXMLElement> root = toc.rootElement();
    Ref<HNMSPCXMLElement> project = root ? mspiChildElement(*root, "project") : nullptr;
    if (project)
        for (const Ref<HNMSPCXMLElement>& scenario : project->elementsForName("scenario")) {
            Ref<HNMSPCXMLNode> name = scenario->attributeForName("name");
            Ref<HNMSPCXMLNode> file = scenario->attributeForName("filename");
            if (!name || name->stringValue() != "Actual" || !file)
                continue;
            std::string text = file->stringValue().value_or("");
            bool plain = !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
                         text.find('\\') == std::string::npos && text.find('\0') == std::string::npos;
            if (plain)
                return text;
        }
    return "Actual.xml";
}

} // namespace

HNMSPIMPPImporter::HNMSPIMPPImporter(const ValueDictionary& info, MSPILog log) : info_(info), log_(std::move(log)) {}

void HNMSPIMPPImporter::log(const std::string& line) const
{
    if (log_)
        log_(line);
    else
        logInfo(line);
}

fs::path HNMSPIMPPImporter::freePath(const fs::path& path)
{
    std::error_code code;
    if (!fs::exists(fs::symlink_status(path, code)))
        return path;
    fs::path stem = path;
    stem.replace_extension();
    std::string extension = path.extension().string();
    for (int counter = 1;; ++counter) {
        fs::path candidate = stem.string() + "-" + std::to_string(counter) + extension;
        if (!fs::exists(fs::symlink_status(candidate, code)))
            return candidate;
    }
}

bool HNMSPIMPPImporter::importFromMppURL(const fs::path& source, const fs::path& destination,
                                         bool acceptDowngradedMPP, Error* error)
{
    try {
        return runImport(source, destination, acceptDowngradedMPP, error);
    } catch (const std::logic_error&) {
        fail(error, kZKMSPGeneralErrorDomain, kZKMSPExceptionError, "assertion was raised");
    } catch (const HNMSPINamedException& exception) {
        log(std::string("EXCEPTION: ") + exception.name() + "\n" + exception.what() + "\n");
        fail(error, kZKMSPGeneralErrorDomain, kZKMSPExceptionError, exception.what());
    } catch (const MSPEXMLException& exception) {
        log(std::string("EXCEPTION: ") + MSPEXMLException::name() + "\n" + exception.what() + "\n");
        fail(error, kZKMSPGeneralErrorDomain, kZKMSPExceptionError, exception.what());
    } catch (const std::exception& exception) {
        log(std::string("EXCEPTION: ") + "ZKMPPImportFailure" + "\n" + exception.what() + "\n");
        fail(error, kZKMSPGeneralErrorDomain, kZKMSPExceptionError, exception.what());
    }
    return false;
}

bool HNMSPIMPPImporter::runImport(const fs::path& source, const fs::path& destination, bool acceptDowngradedMPP,
                                  Error* error)
{
    auto check = [](bool condition, const std::string& reason) {
        if (!condition)
            throw HNMSPINamedException(kImporterException, kCheckPrefix + reason);
    };
    check(!source.empty(), "Source URL not specified.");
    check(isFileSystemPath(source), "Source must be a file system.");
    std::string sourceExtension = extensionOf(source.filename());
    check(sourceExtension == "mpp" || sourceExtension == "mpt", "Source must be a MS Project MPP document.");
    check(!destination.empty(), "Destination URL not specified.");
    check(isFileSystemPath(destination), "Destination must be a file system.");
    check(extensionOf(destination) == "zklx", "Destination must be a Zarvik 2 document bundle (.zklx directory).");

    bundlePath_ = freePath(destination);
    log("Importing MS Project document to Zarvik document bundle...");
    log("  Input:  '" + source.string() + "'");
    log("  Output: '" + bundlePath_.string() + "'");

    auto templateURL = info_.find(kInfoZKLXTemplateUrl);
    mspiAssert(templateURL != info_.end() && templateURL->second.isString() && !templateURL->second.stringValue().empty(),
               "URL of Template zklx document not specified.");
    fs::path templatePath = templateURL->second.stringValue();
    std::error_code code;
    if (fs::is_directory(templatePath, code))
        fs::copy(templatePath, bundlePath_, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    else
        code = std::make_error_code(std::errc::not_a_directory);
    if (code)
        throw HNMSPINamedException(kImporterException,
                                   "MSPIMPPImporter importFromMppURL:toZklxBundleURL:Failed to copy ZK2 Template "
                                   "bundle to destination directory.");

    std::optional<std::string> tocNamespace;
    Ref<HNMSPCXMLDocument> tocDocument = newXmlDocFromUrlStripNamespace((bundlePath_ / "__TOC.xml").string(), &tocNamespace);
    std::string templateScenarioFile = templateActualScenarioFile(*tocDocument);
    Ref<HNMSPCXMLDocument> templateDocument =
        newXmlDocFromUrlStripNamespace((bundlePath_ / templateScenarioFile).string(), nullptr);

    log("Step 1: Get version of MS Project input MPP document...");
    HNMSPIMPPVersionReader versionReader(source.string());
    Ref<SSLRoot> root = make<SSLRoot>(source.c_str());
    if (root->lastError() != 0)
        return fail(error, kZKMSPGeneralErrorDomain, kZKMSPUnopenableFileError,
                    "MSPIMPPImporter: Couldn't open an invalid MPP file.");

    log("Step 2: Create appropriate MPP Reader for it...");
    Ref<HNMSPIMPPReader> reader = versionReader.getMppReader(*root, acceptDowngradedMPP, error);
    if (!reader)
        return false;

    log("Step 3: Create the mapper...");
    info_.erase(kInfoMSPBaselineNumber);
    info_[kInfoZKLXScenarioName] = Value("Actual");
    Ref<HNMSPCXMLDocument> actual;
    {
        HNMSPIMapper mapper(*reader, templateDocument, tocDocument, info_, log_);
        log("Step 4: Map the source MS Project document...");
        mapper.map();
        actual = mapper.zklxXmlDoc();
    }
    if (!actual)
        return fail(error, kZKMSPGeneralErrorDomain, kZKMSPExceptionError, "The MPP file holds no plan to import.");

    log("  Writing out imported Zarvik document bundle ...");
    writeDocumentAtomically(*actual, bundlePath_ / "Actual.xml");
    // The table of contents now names "Actual.xml"; the template's own
    // scenario file is no longer part of the plan.
    if (templateScenarioFile != "Actual.xml")
        fs::remove(bundlePath_ / templateScenarioFile, code);

    for (int baseline = 0; baseline <= 10; ++baseline) {
        std::string name = baseline == 0 ? "Baseline" : "Baseline" + std::to_string(baseline);
        info_[kInfoMSPBaselineNumber] = Value(baseline);
        info_[kInfoZKLXScenarioName] = Value(name);
        Ref<HNMSPCXMLDocument> document;
        {
            HNMSPIMapper mapper(*reader, templateDocument, tocDocument, info_, log_);
            mapper.map();
            document = mapper.zklxXmlDoc();
        }
        info_.erase(kInfoMSPBaselineNumber);
        info_.erase(kInfoZKLXScenarioName);
        if (document)
            writeDocumentAtomically(*document, bundlePath_ / (name + ".xml"));
    }

    if (tocNamespace)
        if (Ref<HNMSPCXMLElement> tocRoot = tocDocument->rootElement())
            tocRoot->addNamespace(HNMSPCXMLNode::namespaceWithName("", *tocNamespace));
    writeDocumentAtomically(*tocDocument, bundlePath_ / "__TOC.xml");
    return true;
}

} // namespace zk
