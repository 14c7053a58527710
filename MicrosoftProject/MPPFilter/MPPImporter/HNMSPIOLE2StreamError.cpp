#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIOLE2StreamError.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"

namespace zk {

Error HNMSPIOLE2StreamError::errorWithStream(SSLStream* stream, std::string description)
{
    return Error(kOLE2StreamReaderErrorDomain, stream ? stream->lastError() : 0, std::move(description));
}

} // namespace zk
