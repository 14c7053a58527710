#pragma once
// Finds the format and the creating application of an MPP file from its
// CompObj stream and asks HNMSPIClassFactory for the reader of that version.
//
// A root storage that cannot be had, a root that is not a storage and a
// missing CompObj stream throw std::logic_error ("Error 11 getting \x01CompObj
// stream"); the import's top level reports them. A refused file answers null
// with the factory's error.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace zk {

class HNMSPIMPPVersionReader {
public:
    // Keeps the file's URL; nothing is opened.
    explicit HNMSPIMPPVersionReader(std::string mppUrl);

    const std::string& mppUrl() const { return mppUrl_; }

    // `root` is the file opened for reading. Logs "  Importing MS Project
    // binary document in '<format>' format created by '<app>' app.".
    Ref<HNMSPIMPPReader> getMppReader(SSLRoot& root, bool acceptDowngradedMPP, Error* error) const;

private:
    std::string mppUrl_;
};

} // namespace zk
