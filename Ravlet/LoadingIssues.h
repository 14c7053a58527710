#pragma once
// The warnings and errors of loading one plug-in file, dated by the file's
// content so that an unchanged file's issues are reported only once.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zk::Ravlet {

struct LoadingIssue {
    enum class Kind { warning, error };
    Kind kind = Kind::warning;
    std::string warning; // a warning's text
    Error error;         // an error
};

struct LoadingIssues {
    std::filesystem::path path;
    SystemDate date;
    std::vector<LoadingIssue> issues;

    bool hasError() const
    {
        for (const LoadingIssue& issue : issues)
            if (issue.kind == LoadingIssue::Kind::error)
                return true;
        return false;
    }
};

} // namespace zk::Ravlet
