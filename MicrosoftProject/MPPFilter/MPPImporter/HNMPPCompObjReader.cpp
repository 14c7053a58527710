#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPCompObjReader.h"

#include <algorithm>

namespace zk {

HNMPPCompObjReader::HNMPPCompObjReader(Ref<SSLStream> stream) : stream_(std::move(stream))
{
    name_ = stream_->streamName();
    // The header: version, byte order, format and class id.
    if (!stream_->seekFromStart(28))
        return;
    applicationName_ = readLengthAndString();
    if (applicationName_ == "Microsoft Project 4.0") {
        fileFormat_ = "MSProject.MPP4";
        applicationID_ = "MSProject.Project.4";
        return;
    }
    fileFormat_ = readLengthAndString();
    applicationID_ = readLengthAndString();
}

std::optional<std::string> HNMPPCompObjReader::readLengthAndString()
{
    int32_t length = stream_->readInt();
    if (stream_->lastError() != 0 || length <= 0)
        return std::nullopt;
    // The length comes from the file: never ask for more than the stream holds.
    uint32_t available = stream_->bytesAvailable();
    return stream_->readBytesIntoString(std::min(uint32_t(length), available));
}

} // namespace zk
