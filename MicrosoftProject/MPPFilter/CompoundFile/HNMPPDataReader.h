#pragma once
// Base of the block readers of an object storage: holds a meta stream and a
// data stream and turns stream failures into logged errors. Subclasses
// implement open().

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace zk {

class SSLStream;
class HNMSPIMPPDataDirectoryReader;

class HNMPPDataReader : public Object {
public:
    // `dataDirectoryReader` owns this reader; it is referred to, not kept.
    HNMPPDataReader(Ref<SSLStream> metaStream, std::string metaStreamName, Ref<SSLStream> dataStream,
                    std::string dataStreamName, HNMSPIMPPDataDirectoryReader* dataDirectoryReader);

    // Abstract: the base raises the internal-inconsistency assertion.
    virtual bool open();

    // Logs "ERROR: <description>" when the slot holds an error and empties it;
    // answers true.
    static bool processError(std::optional<Error>* error);
    bool processError();
    // True when the stream's lastError() is 0; otherwise logs an error whose
    // domain is `errorDescription` and whose code is the stream's code, and
    // answers false. The reader's own error is not touched.
    bool checkError(SSLStream* stream, const std::string& errorDescription);
    // Reads exactly `count` bytes at the stream's position. A failure, or a
    // read that ends early at the end of the stream (code 15), is logged
    // under `errorDescription` and answers false.
    bool readFully(SSLStream* stream, void* into, uint32_t count, const std::string& errorDescription);

    const Ref<SSLStream>& metaStream() const { return metaStream_; }
    const std::string& metaStreamName() const { return metaStreamName_; }
    const Ref<SSLStream>& dataStream() const { return dataStream_; }
    const std::string& dataStreamName() const { return dataStreamName_; }
    HNMSPIMPPDataDirectoryReader* dataDirectoryReader() const { return dataDirectoryReader_; }
    const std::optional<Error>& error() const { return error_; }

protected:
    Ref<SSLStream> metaStream_;
    std::string metaStreamName_;
    Ref<SSLStream> dataStream_;
    std::string dataStreamName_;
    HNMSPIMPPDataDirectoryReader* dataDirectoryReader_ = nullptr;
    std::optional<Error> error_;
};

} // namespace zk
