#include "MicrosoftProject/MPPFilter/CompoundFile/HNMPPDataReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "Platform/Foundation/Diagnostics.h"

#include <stdexcept>

namespace zk {

HNMPPDataReader::HNMPPDataReader(Ref<SSLStream> metaStream, std::string metaStreamName, Ref<SSLStream> dataStream,
                                 std::string dataStreamName, HNMSPIMPPDataDirectoryReader* dataDirectoryReader)
    : metaStream_(std::move(metaStream)), metaStreamName_(std::move(metaStreamName)),
      dataStream_(std::move(dataStream)), dataStreamName_(std::move(dataStreamName)),
      dataDirectoryReader_(dataDirectoryReader)
{
}

bool HNMPPDataReader::open()
{
    // An internal inconsistency: the import's top level catches it.
    throw std::logic_error("-[MPPDataReader open] is an abstract method. It must be implemented in derived class.");
}

bool HNMPPDataReader::processError(std::optional<Error>* error)
{
    if (error && *error) {
        logError("ERROR: " + (*error)->description());
        error->reset();
    }
    return true;
}

bool HNMPPDataReader::processError()
{
    return processError(&error_);
}

bool HNMPPDataReader::checkError(SSLStream* stream, const std::string& errorDescription)
{
    if (stream->lastError() == 0)
        return true;
    std::optional<Error> error = Error(errorDescription, stream->lastError());
    processError(&error);
    return false;
}

bool HNMPPDataReader::readFully(SSLStream* stream, void* into, uint32_t count, const std::string& errorDescription)
{
    int64_t got = stream->readBytes(count, into);
    if (!checkError(stream, errorDescription))
        return false;
    if (got == int64_t(count))
        return true;
    std::optional<Error> error = Error(errorDescription, kSSLErrorEndOfStream);
    processError(&error);
    return false;
}

} // namespace zk
