#pragma once
// The reader of one MPP file in one format version: the root storage of the
// file, the property list of its version with the version of the application
// that saved it, the readers of the three property streams at the root, and
// the project reader of the data directory.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPPropertyList.h"

#include <cstdint>

namespace zk {

class HNMSPIPropsReader;

class HNMSPIMPPReader : public Object, public HNMSPIMPPAbsReader {
public:
    // Opens the root property streams and the project reader (when the data
    // directory exists). Throws std::logic_error when the storage or the list
    // is missing.
    HNMSPIMPPReader(Ref<SSLStorage> OLE2Root, const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);
    ~HNMSPIMPPReader() override;

    const Ref<SSLStorage>& rootStorage() const { return rootStorage_; }
    const HNMSPIMPPPropertyList* MPPPropertyList() const override { return MPPPropertyList_; }
    // The list's mppVersion(): 9, 12, 14, 15 or 16.
    int32_t version() const override { return version_; }
    // The version of the application that saved the file.
    int32_t appVersion() const override { return appVersion_; }
    // The code page of the file's 8-bit strings: the summary information's
    // property 1, 65001 (UTF-8) when that cannot be read, 0 without a
    // summary information stream.
    uint16_t codepage() const override { return codepage_; }

    // Each null when its stream is missing.
    HNMSPIPropsReader* docPropsReader() const override { return docPropsReader_.get(); }
    HNMSPIPropsReader* summaryInfoReader() const override { return summaryInfoReader_.get(); }
    HNMSPIPropsReader* docSummaryInfoReader() const override { return docSummaryInfoReader_.get(); }
    // Null when the file has no data directory.
    HNMSPIMPPProjectReader* projectReader() const override { return projectReader_.get(); }

private:
    void parseEncoding();

    Ref<SSLStorage> rootStorage_;
    const HNMSPIMPPPropertyList* MPPPropertyList_ = nullptr;
    int32_t version_ = 0;
    int32_t appVersion_ = 0;
    uint16_t codepage_ = 0;
    Ref<HNMSPIPropsReader> docPropsReader_;
    Ref<HNMSPIPropsReader> summaryInfoReader_;
    Ref<HNMSPIPropsReader> docSummaryInfoReader_;
    Ref<HNMSPIMPPProjectReader> projectReader_;
};

} // namespace zk
