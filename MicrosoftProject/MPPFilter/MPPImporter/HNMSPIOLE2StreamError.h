#pragma once
// The errors that the MPP stream readers report about their streams: domain
// kOLE2StreamReaderErrorDomain, the stream's last engine code, and a
// description for the user.

#include "Platform/Foundation/Error.h"

#include <string>

namespace zk {

class SSLStream;

// Keys of the stream details that such an error may carry in its user
// information.
inline constexpr const char* kOLE2InputStreamGSFErrorKey = "OLE2InputStreamGSFError";
inline constexpr const char* kOLE2InputStreamNameKey = "OLE2InputStreamName";
inline constexpr const char* kOLE2InputStreamContainerNameKey = "OLE2InputStreamContainerName";
inline constexpr const char* kOLE2InputStreamSizeKey = "OLE2InputStreamSize";
inline constexpr const char* kOLE2InputStreamCurPosKey = "OLE2InputStreamCurPos";
inline constexpr const char* kOLE2InputStreamRemainingKey = "OLE2InputStreamRemaining";
inline constexpr const char* kOLE2InputStreamEOFKey = "OLE2InputStreamEOF";

class HNMSPIOLE2StreamError {
public:
    // `stream` may be null (code 0).
    static Error errorWithStream(SSLStream* stream, std::string description);

    // The error for a log: its address and code, then the description and
    // each stream detail that the user information holds, in a fixed order,
    // one per line.
    static std::string description(const Error& error);
};

} // namespace zk
