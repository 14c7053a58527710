#pragma once
// How the block streams of one object storage ("TBkndTask", ...) are laid
// out: which meta/data pairs it has, the magic number and item size of each
// meta stream and the bounds of one data item. The property list of each
// format version holds one record per object kind.

#include <cstdint>

namespace zk {

// One meta/data stream pair of an object storage: the magic number that the
// meta stream starts with, the size of one meta item, and the bounds of one
// data item's size (0: no bound).
struct MPPFixedStreamParams {
    int32_t metaStreamMagicNumber = 0;
    int32_t metaStreamItemSize = 0;
    int32_t dataStreamMinItemSize = 0;
    int32_t dataStreamMaxItemSize = 0;
};

struct MPPVarStreamParams {
    int32_t metaStreamMagicNumber = 0;
    int32_t metaStreamItemSize = 0;
};

// Which streams an object storage has and how its blocks are laid out.
struct MPPDataStreamParams {
    // Set for assignments, resources and tasks, whose storages also hold a
    // "Props" stream; no reader decides on it.
    bool hasPropsStream = false;
    // "FixedMeta" and "FixedData".
    bool hasFixedStream = false;
    MPPFixedStreamParams fixed;
    // "Fixed2Meta" and "Fixed2Data".
    bool hasFixed2Stream = false;
    MPPFixedStreamParams fixed2;
    // Leading fixed items that hold no object.
    int64_t firstFixedIndex = 0;
    // "VarMeta" and "Var2Data".
    bool hasVarStream = false;
    MPPVarStreamParams var;

    // The same fields under their flat names.
    uint8_t leadingFlag() const { return hasPropsStream ? 1 : 0; }
    bool hasFixedData() const { return hasFixedStream; }
    int32_t fixedMetaMagic() const { return fixed.metaStreamMagicNumber; }
    int32_t fixedMetaItemSize() const { return fixed.metaStreamItemSize; }
    int32_t fixedDataMinItemSize() const { return fixed.dataStreamMinItemSize; }
    int32_t fixedDataMaxItemSize() const { return fixed.dataStreamMaxItemSize; }
    bool hasFixed2Data() const { return hasFixed2Stream; }
    int32_t fixed2MetaMagic() const { return fixed2.metaStreamMagicNumber; }
    int32_t fixed2MetaItemSize() const { return fixed2.metaStreamItemSize; }
    int32_t fixed2DataMinItemSize() const { return fixed2.dataStreamMinItemSize; }
    int32_t fixed2DataMaxItemSize() const { return fixed2.dataStreamMaxItemSize; }
    int64_t firstIndex() const { return firstFixedIndex; }
    bool hasVarData() const { return hasVarStream; }
    int32_t varMetaMagic() const { return var.metaStreamMagicNumber; }
    int32_t varMetaItemSize() const { return var.metaStreamItemSize; }
};

} // namespace zk
