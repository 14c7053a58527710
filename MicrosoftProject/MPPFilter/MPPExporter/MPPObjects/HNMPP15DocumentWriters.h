#pragma once
// Writers of the document-level entries: the project property lists
// ("Props14" and "   114/Props"), the summary-information property sets,
// the view and table blocks and the CEdl block.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

#include <cstdint>
#include <memory>

namespace zk {

class HNMPPData;

// Copies the template's property list item by item, replacing the values of
// the items that carry the project's settings.
class HNMPP15ProjectPropsWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;
    bool writeDataForProject(HNMPPProject& project) override;

    // The new value of an item, or null to keep the template's.
    std::unique_ptr<HNMPPData> constructValueForPropertyType(uint32_t type, const std::vector<uint8_t>& templateValue);
};

class HNMPP15SummaryInformationWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;
    bool writeDataForProject(HNMPPProject& project) override;
};

// "CV_iew" and "CTable": copies of exactly their four block streams.
class HNMPP15CViewWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;
    bool writeDataForProject(HNMPPProject& project) override;
};

class HNMPP15CEdlWriter : public HNMPPWriter {
public:
    using HNMPPWriter::HNMPPWriter;
    bool writeDataForProject(HNMPPProject& project) override;
};

// Walks a template property list: a 16-byte header (item count at 12, magic
// at 8), then items of a 12-byte header and a value padded to even length.
class HNMPP15SequentialPropsReader {
public:
    explicit HNMPP15SequentialPropsReader(std::vector<uint8_t> list);
    bool readNextProperty();
    uint32_t magicHeaderInt() const { return magic_; }
    const uint8_t* curPropertyHeader() const { return header_; }
    uint32_t curPropertyType() const;
    const std::vector<uint8_t>& curPropertyData() const { return value_; }

private:
    std::vector<uint8_t> list_;
    size_t next_ = 16;
    uint32_t count_ = 0, read_ = 0, magic_ = 0;
    uint8_t header_[12] = {};
    std::vector<uint8_t> value_;
    bool previousWasSizeTwice_ = false;
};

} // namespace zk
