#pragma once
// Runs a filter program as a child process: started directly from an
// argument vector (no shell reads the arguments), its standard output and
// standard error collected whole, and stopped when it runs past a time
// limit. A run succeeds when the program exits with status 0.

#include "Platform/Foundation/Error.h"

#include <string>
#include <vector>

namespace zk {

struct ZKFilterProcessResult {
    std::string standardOutput;
    std::string standardError;
};

// argv[0] is the program's path. False with the reason in the error when
// the program cannot start, is killed for running too long or by a signal,
// or exits with another status; the output gathered so far is in `result`
// either way.
bool runFilterProcess(const std::vector<std::string>& argv, double timeLimitSeconds, ZKFilterProcessResult& result,
                      Error* error);

} // namespace zk
