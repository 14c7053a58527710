#pragma once
// Reads the custom-field values of one task or resource into extended
// attributes, through the project reader, which follows references into the
// outline codes. The tables of the object's kind (cost, date, duration,
// finish, number, outline code, start, text) come from the version's
// property list; the subclasses fill them.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsCustomFieldReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <vector>

namespace zk {

struct MPPCustomFieldRecord;
class HNMSPIMPPDataDirectoryReader;

class HNMSPICustomFieldsReader : public HNMSPIMPPAbsCustomFieldReader {
public:
    // `reader` is the collection reader of the object's kind; it must
    // outlive this reader.
    HNMSPICustomFieldsReader(int32_t uid, HNMSPIMPPDataDirectoryReader* reader);
    ~HNMSPICustomFieldsReader() override = default;

    int32_t uid() const override { return uid_; }
    HNMSPIMPPDataDirectoryReader* reader() const { return reader_; }

    // Appends one attribute per field that holds a value, grouped by kind in
    // the order cost, number, text, duration, date, start, finish, outline
    // code. Fields that cannot be read are skipped (their error is left in
    // `error`). Always true.
    bool customFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* fields, Error* error) const override;

protected:
    struct Table {
        const MPPCustomFieldRecord* records = nullptr;
        int32_t count = 0;
    };
    Table cost_, date_, duration_, finish_, number_, outlineCode_, start_, text_;

private:
    int32_t uid_ = -1;
    HNMSPIMPPDataDirectoryReader* reader_ = nullptr;
};

} // namespace zk
