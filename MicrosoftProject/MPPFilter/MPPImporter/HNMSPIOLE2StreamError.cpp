#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIOLE2StreamError.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"

#include <cstdio>
#include <cstdlib>

namespace zk {

Error HNMSPIOLE2StreamError::errorWithStream(SSLStream* stream, std::string description)
{
    return Error(kOLE2StreamReaderErrorDomain, stream ? stream->lastError() : 0, std::move(description));
}

std::string HNMSPIOLE2StreamError::description(const Error& error)
{
    char line[96];
    std::snprintf(line, sizeof line, "<HNMSPIOLE2StreamError %p>:\n  GSFErrorCode=%d", static_cast<const void*>(&error),
                  static_cast<int>(error.code));
    std::string text = line;
    if (!error.localizedDescription.empty())
        text += "\n  description='" + error.localizedDescription + "'";
    const auto detail = [&](const char* key) -> const std::string* {
        const auto it = error.userInfo.find(key);
        return it == error.userInfo.end() ? nullptr : &it->second;
    };
    const auto quoted = [&](const char* key, const char* label) {
        if (const std::string* value = detail(key))
            text += std::string("\n  ") + label + "='" + *value + "'";
    };
    const auto number = [&](const char* key, const char* label) {
        if (const std::string* value = detail(key))
            text += std::string("\n  ") + label + "=" + std::to_string(std::strtoll(value->c_str(), nullptr, 10));
    };
    quoted(kOLE2InputStreamGSFErrorKey, "streamGSFError");
    quoted(kOLE2InputStreamNameKey, "streamName");
    quoted(kOLE2InputStreamContainerNameKey, "streamContainerName");
    number(kOLE2InputStreamSizeKey, "streamSize");
    number(kOLE2InputStreamCurPosKey, "streamCurPos");
    number(kOLE2InputStreamRemainingKey, "streamRemaining");
    if (const std::string* eof = detail(kOLE2InputStreamEOFKey)) {
        const bool atEnd = *eof == "YES" || *eof == "true" || std::strtoll(eof->c_str(), nullptr, 10) != 0;
        text += std::string("\n  streamEOF=") + (atEnd ? "YES" : "NO");
    }
    return text;
}

} // namespace zk
