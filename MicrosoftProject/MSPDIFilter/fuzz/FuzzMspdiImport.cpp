// libFuzzer target: the MS Project XML import of one document, the actual
// plan and baseline 0, from parsing to the finished scenario. Failures of
// the input end in the exceptions the import driver catches.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace zk;

namespace {

const char* const kTOC = "<zarvik file-format-version='2'><window><editing-scenario>x</editing-scenario>"
                         "<task-view><outline/></task-view></window><project><title>T</title>"
                         "<next-task-id>1</next-task-id><next-resource-id>1</next-resource-id>"
                         "<scenario id='x' name='Actual' filename='Actual.xml'/>"
                         "<duration-format/><effort-format/></project></zarvik>";
const char* const kTemplate = "<scenario id='x'><critical-path root='-1'/></scenario>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        setLogSink([](LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::optional<std::string> xmlns;
    std::string text = HNMSPCXMLDocument::stringByCuttingDefaultNamespace(
        std::string_view(reinterpret_cast<const char*>(data), size), &xmlns);
    Ref<HNMSPCXMLDocument> mspdi = HNMSPCXMLDocument::withXMLString(text, 0, nullptr);
    if (!mspdi)
        return 0;
    Ref<HNMSPCXMLDocument> toc = HNMSPCXMLDocument::withXMLString(kTOC, 0, nullptr);
    Ref<HNMSPCXMLDocument> actual = HNMSPCXMLDocument::withXMLString(kTemplate, 0, nullptr);
    for (const char* baseline : {"", "0"}) {
        MSPIInfo info{{kInfoZKLXScenarioName, *baseline ? "Baseline" : "Actual"}};
        if (*baseline)
            info[kInfoMSPBaselineNumber] = baseline;
        try {
            MSPIMapper mapper(mspdi, kMSProjectNamespace, actual, toc, info);
            mapper.map();
            if (mapper.zklxXmlDoc())
                (void)mapper.zklxXmlDoc()->XMLData();
        } catch (const MSPINamedException&) {
        } catch (const std::logic_error&) {
        }
    }
    return 0;
}
