#pragma once
// The errors that the MPP stream readers report about their streams: domain
// kOLE2StreamReaderErrorDomain, the stream's last engine code, and a
// description for the user.

#include "Platform/Foundation/Error.h"

#include <string>

namespace zk {

class SSLStream;

class HNMSPIOLE2StreamError {
public:
    // `stream` may be null (code 0).
    static Error errorWithStream(SSLStream* stream, std::string description);
};

} // namespace zk
