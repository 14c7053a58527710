#pragma once
// The XML filter service: imports one MSPDI file per request into a plan
// package in the service's temporary folder and answers with a reference
// to it, or with nothing when the import failed (the reason is in the
// service's log, which the application collects).

#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <optional>

namespace zk {

class XmlFilterService {
public:
    // `temporaryFolder` receives the packages; it should be private to the user.
    explicit XmlFilterService(std::filesystem::path temporaryFolder) : temporaryFolder_(std::move(temporaryFolder)) {}

    // A request of XmlFilterServiceProtocol.h; none when no reply is wanted.
    std::optional<Value> handleRequest(const Value& request);

    // The reference of the package, or none on failure.
    std::optional<Data> importMSPXMLFromBookmarkData(const Data& input, const Data& templateBookmarkData);

private:
    std::filesystem::path temporaryFolder_;
};

} // namespace zk
