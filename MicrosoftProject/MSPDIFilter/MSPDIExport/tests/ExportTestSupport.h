#pragma once
// Plan packages written from small scenario texts, exported to MS Project
// XML, and the result read back for the tests' queries.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXMLExporter.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zk::test {

namespace fs = std::filesystem;

inline const char* kPlanNamespace = "http://www.varoworks.com/namespace/Zarvik/v2";

// A scenario document around the given resources and tasks; the top
// resource r-1 and top task t-1 must be among them.
inline std::string scenarioText(const std::string& body, const std::string& attributes = {})
{
    return std::string("<scenario xmlns='") + kPlanNamespace + "' id='S1'" + attributes + ">" +
           "<top-resource idref='r-1'/><top-task idref='t-1'/>" + body + "</scenario>";
}

// A task with the dates and duration every exported task needs.
inline std::string taskText(const std::string& id, const std::string& children,
                            const std::string& start = "2027-01-04T08:00:00Z",
                            const std::string& end = "2027-01-04T17:00:00Z", const std::string& duration = "28800")
{
    return "<task id='" + id + "'>" + children + "<start-date>" + start + "</start-date><end-date>" + end +
           "</end-date><duration>" + duration + "</duration></task>";
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/mspdi-export-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setLogSink([this](LogLevel, const std::string& line) { log_ += line + "\n"; });
    }
    void TearDown() override
    {
        setLogSink(nullptr);
        std::error_code code;
        fs::remove_all(folder_, code);
    }

    // A package of scenarios (id, file, text); the window edits the first
    // and compares with `comparison` when given.
    fs::path writePackage(const std::vector<std::tuple<std::string, std::string, std::string>>& scenarios,
                          const std::string& comparison = {}, const std::string& projectExtra = {})
    {
        fs::path package = folder_ / ("Plan" + std::to_string(++packages_) + ".zklx");
        fs::create_directories(package);
        std::string toc = std::string("<zarvik xmlns='") + kPlanNamespace + "'><window><editing-scenario>" +
                          std::get<0>(scenarios.front()) + "</editing-scenario>" +
                          (comparison.empty() ? "" : "<comparison-scenario>" + comparison + "</comparison-scenario>") +
                          "</window><project><title>Test plan</title>" + projectExtra;
        for (const auto& [id, file, text] : scenarios) {
            toc += "<scenario id='" + id + "' name='" + id + "' filename='" + file + "'/>";
            if (!text.empty())
                std::ofstream(package / file) << text;
        }
        toc += "</project></zarvik>";
        std::ofstream(package / "__TOC.xml") << toc;
        return package;
    }

    // Exports the package; the document read back (namespace cut), or null
    // when the export failed.
    Ref<HNMSPCXMLDocument> exportPackage(const fs::path& package, fs::path output = {})
    {
        if (output.empty())
            output = folder_ / ("out" + std::to_string(++outputs_) + ".xml");
        MSPEXMLExporter exporter({});
        if (!exporter.exportZKLXBundle(package, output))
            return nullptr;
        written_ = exporter.destination();
        return newXmlDocFromUrlStripNamespace(written_.string(), nullptr);
    }

    // Exports one scenario text.
    Ref<HNMSPCXMLDocument> exportScenario(const std::string& scenario, const std::string& projectExtra = {})
    {
        return exportPackage(writePackage({{"S1", "S1.xml", scenario}}, {}, projectExtra));
    }

    static std::string text(HNMSPCXMLDocument& document, const std::string& path)
    {
        return document.rootElement()->stringValueForXQuery(path, nullptr).value_or("<none>");
    }
    static size_t count(HNMSPCXMLDocument& document, const std::string& path)
    {
        return document.rootElement()->objectsForXQuery(path, nullptr).size();
    }

    fs::path folder_;
    fs::path written_;
    std::string log_;
    int packages_ = 0;
    int outputs_ = 0;
};

} // namespace zk::test
