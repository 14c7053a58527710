#pragma once
// Reads the CompObj stream at the top of an MPP file: the user type (the
// name of the application that saved the file, "Microsoft Project 9.0"), the
// clipboard format ("MSProject.MPP9") and the program id.
//
// Layout: a 28-byte header, then three strings each preceded by its signed
// 32-bit length. A length of 0 or below leaves its value unset; a length
// beyond the end of the stream reads what the stream still holds and nothing
// more, and the values after it stay unset.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <optional>
#include <string>

namespace zk {

class HNMPPCompObjReader {
public:
    // Reads the stream at once.
    explicit HNMPPCompObjReader(Ref<SSLStream> stream);

    const std::string& name() const { return name_; }
    const std::optional<std::string>& applicationName() const { return applicationName_; }
    const std::optional<std::string>& fileFormat() const { return fileFormat_; }
    const std::optional<std::string>& applicationID() const { return applicationID_; }

private:
    std::optional<std::string> readLengthAndString();

    Ref<SSLStream> stream_;
    std::string name_;
    std::optional<std::string> applicationName_;
    std::optional<std::string> fileFormat_;
    std::optional<std::string> applicationID_;
};

} // namespace zk
