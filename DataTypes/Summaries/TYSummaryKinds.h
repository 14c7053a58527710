#pragma once
// The six summary kinds.

#include "DataTypes/Summaries/TYSummary.h"

namespace zk {

// No value.
class TYHiddenSummary : public TYSummary {
public:
    std::string xmlName() const override { return "hidden"; }
    std::string humanReadableName() const override { return "Hidden"; }
    int displayOrder() const override { return 5; }
    bool validForValueClass(TYSummaryValueClass) const override { return true; }
    uint32_t scriptCode() const override { return TYSummaryScriptCode('1'); }
    Value summarizedValueWithOperations(const Operations&, size_t) const override { return {}; }
};

// The checkbox state: the sum of the children's populations.
class TYStateSummary : public TYSummary {
public:
    std::string xmlName() const override { return "state"; }
    std::string humanReadableName() const override { return "State"; }
    bool validForValueClass(TYSummaryValueClass c) const override { return c == TYSummaryValueClass::Population; }
    uint32_t scriptCode() const override { return TYSummaryScriptCode('2'); }
    bool shouldPropagateParentValuesToChildren() const override { return true; }
    bool parentsMayHaveNonSummarizedValues() const override { return true; }
    Value summarizedValueWithOperations(const Operations& operations, size_t objectCount) const override;
};

// The sum; nothing added gives no value, not zero.
class TYTotalSummary : public TYSummary {
public:
    std::string xmlName() const override { return "sum"; }
    std::string humanReadableName() const override { return "Total"; }
    int displayOrder() const override { return 1; }
    bool validForValueClass(TYSummaryValueClass c) const override { return c == TYSummaryValueClass::Number; }
    uint32_t scriptCode() const override { return TYSummaryScriptCode('3'); }
    Value summarizedValueWithOperations(const Operations& operations, size_t objectCount) const override;
};

class TYExtremeSummary : public TYSummary {
public:
    bool validForValueClass(TYSummaryValueClass c) const override
    {
        return c == TYSummaryValueClass::Number || c == TYSummaryValueClass::Comparable;
    }
    Value summarizedValueWithOperations(const Operations& operations, size_t objectCount) const override;

protected:
    // The ordering that replaces the best value: -1 for a minimum, 1 for a
    // maximum.
    virtual int replacingOrder() const = 0;
};

class TYMaximumSummary : public TYExtremeSummary {
public:
    std::string xmlName() const override { return "maximum"; }
    std::string humanReadableName() const override { return "Maximum"; }
    int displayOrder() const override { return 3; }
    uint32_t scriptCode() const override { return TYSummaryScriptCode('4'); }

protected:
    int replacingOrder() const override { return 1; }
};

class TYMinimumSummary : public TYExtremeSummary {
public:
    std::string xmlName() const override { return "minimum"; }
    std::string humanReadableName() const override { return "Minimum"; }
    int displayOrder() const override { return 2; }
    uint32_t scriptCode() const override { return TYSummaryScriptCode('5'); }

protected:
    int replacingOrder() const override { return -1; }
};

// The mean of all leaves below the parent (not of its children's means).
class TYAverageSummary : public TYSummary {
public:
    std::string xmlName() const override { return "average"; }
    std::string humanReadableName() const override { return "Average Leaves"; }
    int displayOrder() const override { return 4; }
    bool validForValueClass(TYSummaryValueClass c) const override { return c == TYSummaryValueClass::Number; }
    uint32_t scriptCode() const override { return TYSummaryScriptCode('6'); }
    Value summarizedValueWithOperations(const Operations& operations, size_t objectCount) const override;
};

} // namespace zk
