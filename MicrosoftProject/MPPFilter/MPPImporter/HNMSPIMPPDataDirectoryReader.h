#pragma once
// The base of the object readers: one object storage of the project's data
// directory ("TBkndAssn", "TBkndCal", "TBkndCons", "TBkndOutlCode",
// "TBkndRsc", "TBkndTask") with the readers of its blocks: "FixedMeta" and
// "FixedData", "Fixed2Meta" and "Fixed2Data", "VarMeta" and "Var2Data". The
// property list says which of them the kind has; a block whose streams are
// missing has no reader.
//
// While the fixed data reader indexes "FixedData" it asks this reader for the
// UID of every item (objectUIDFromStream, answered by each kind through its
// property list). A virtual call made from a base constructor would reach the
// base, so the constructor only chooses the block parameters: every object
// reader calls openDataStreams() first thing in its own constructor body.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsBaselineReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsObjCollectionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPPropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPOLE2DirectoryReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class SSLStream;
class HNMPPDataReader;
class HNMPPFixedDataReader;
class HNMPPVarDataReader;
class HNMSPIMPPProjectReader;

class HNMSPIMPPDataDirectoryReader : public HNMSPOLE2DirectoryReader, public virtual HNMSPIMPPAbsObjCollectionReader {
public:
    // A reader of the object storage `dataDirectory` named `name`, made by
    // the project reader `parentReader`, from which it takes the property
    // list and the versions. Throws std::logic_error ("Unexpected stream name
    // '...'.") for a name that is none of the six storages, and when the
    // parent is missing.
    HNMSPIMPPDataDirectoryReader(Ref<SSLStorage> dataDirectory, std::string name, HNMSPIMPPProjectReader* parentReader);
    // The same without a project reader: the list and application version are
    // given (the baseline number of such a reader starts at −1).
    HNMSPIMPPDataDirectoryReader(Ref<SSLStorage> dataDirectory, std::string name,
                                 const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);
    // A reader without a storage, for block readers used on their own.
    // Throws std::logic_error when the list is missing.
    HNMSPIMPPDataDirectoryReader(const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);
    ~HNMSPIMPPDataDirectoryReader() override;

    // The project reader that made this reader, or null.
    HNMSPIMPPProjectReader* parentReader() const { return parentReader_; }
    // The block parameters of the kind (zeros for a reader without storage).
    const MPPDataStreamParams& dataStreamParams() const { return params_; }

    HNMPPFixedDataReader* fixedDataReader() const { return fixedDataReader_.get(); }
    HNMPPFixedDataReader* fixed2DataReader() const { return fixed2DataReader_.get(); }
    HNMPPVarDataReader* varDataReader() const { return varDataReader_.get(); }

    // The fixed data reader's UIDs in its order (object readers may reorder
    // them once, while they are made); none without a fixed data reader.
    std::optional<std::vector<int32_t>> uniqueIDs() const override;
    // True when the fixed data reader holds an item for the UID.
    bool isValidUID(int32_t uid) const override;
    // The object ID recorded for the UID, −1 when none.
    int64_t objectIDforUniqueID(int32_t uid) const override;
    // The readers of one baseline (0 to 10) by UID, or null. The base has
    // none.
    const MPPBaselineReaderMap* readersForBaseline(int64_t baselineNumber) const override;

    // The plan that baseline-aware reads answer: −1 the actual plan, 0 to 10
    // a baseline. Starts at the project reader's number (−1 without one); the
    // project reader passes changes on to the task, resource and assignment
    // readers.
    int32_t baselineNumber() const { return baselineNumber_; }
    virtual void setBaselineNumber(int32_t baselineNumber) { baselineNumber_ = baselineNumber; }

    // The UID of the object whose fixed item starts at `dataItemOffset` of
    // `stream` and holds `dataItemSize` bytes, or a negative number for no
    // object. May set the object ID (0 or more) and whether the item is a
    // null object. The base answers −1.
    virtual int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                        int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                        HNMPPDataReader* caller);

protected:
    // Opens the readers of the blocks that the kind has and whose streams
    // exist. A reader that fails to open stays in place and holds no items.
    // Does nothing without a storage, or when called a second time.
    void openDataStreams();

    // Object readers may sort the UID list once, while they are made.
    std::vector<int32_t>& mutableUniqueIDs() { return uniqueIDs_; }

private:
    HNMSPIMPPProjectReader* parentReader_ = nullptr;
    MPPDataStreamParams params_;
    bool opened_ = false;
    int32_t baselineNumber_ = -1;
    Ref<HNMPPFixedDataReader> fixedDataReader_;
    Ref<HNMPPFixedDataReader> fixed2DataReader_;
    Ref<HNMPPVarDataReader> varDataReader_;
    bool hasUniqueIDs_ = false;
    std::vector<int32_t> uniqueIDs_;
};

} // namespace zk
