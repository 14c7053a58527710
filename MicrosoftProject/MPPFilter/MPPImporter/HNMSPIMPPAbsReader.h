#pragma once
// The operations of the reader of one MPP file: the property list of its
// format version with the version of the application that saved it, the code
// page of its 8-bit texts, the readers of its root property streams and the
// project reader. Implemented by HNMSPIMPPReader.

#include <cstdint>

namespace zk {

class HNMSPIMPPPropertyList;
class HNMSPIPropsReader;
class HNMSPIMPPAbsProjectReader;

class HNMSPIMPPAbsReader {
public:
    virtual ~HNMSPIMPPAbsReader() = default;

    virtual const HNMSPIMPPPropertyList* MPPPropertyList() const = 0;
    // The list's mppVersion(): 9, 12, 14, 15 or 16.
    virtual int32_t version() const = 0;
    // The version of the application that saved the file.
    virtual int32_t appVersion() const = 0;
    virtual uint16_t codepage() const = 0;

    // Each null when its stream is missing.
    virtual HNMSPIPropsReader* docPropsReader() const = 0;
    virtual HNMSPIPropsReader* summaryInfoReader() const = 0;
    virtual HNMSPIPropsReader* docSummaryInfoReader() const = 0;
    // Null when the file has no data directory.
    virtual HNMSPIMPPAbsProjectReader* projectReader() const = 0;
};

} // namespace zk
