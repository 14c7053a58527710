#pragma once
// The MPP filter service: imports one MPP or MPT file per request into a
// plan package in the service's temporary folder and answers with a
// reference to it, or with nothing when the import failed (the reason is
// in the service's log, which the application collects).

#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <optional>

namespace zk {

class MppFilterService {
public:
    explicit MppFilterService(std::filesystem::path temporaryFolder) : temporaryFolder_(std::move(temporaryFolder)) {}

    std::optional<Value> handleRequest(const Value& request);
    std::optional<Data> importMPPFromBookmarkData(const Data& input, const Data& templateBookmarkData,
                                                  bool acceptDowngrade);

private:
    std::filesystem::path temporaryFolder_;
};

} // namespace zk
