#pragma once
// Base of the single-object readers: a responder that reaches its MPP data
// through a data provider (a collection reader, or the calendar, week-day or
// exception reader it belongs to), held without owning it; the provider
// outlives every reader made from it for the length of one import.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQResponder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace zk {

class HNMSPISimpleObjectReaderBase : public HNMSPIXQResponder {
public:
    // A filter over reader objects made from a path predicate.
    using Predicate = std::function<bool(const Object&)>;

    explicit HNMSPISimpleObjectReaderBase(Object* dataProvider) : reader_(dataProvider) {}

    Object* reader() const { return reader_; }

    // No predicate at this level; kinds that recognise predicates hide these
    // with their own.
    static std::optional<Predicate> predicateWithString(std::string_view) { return std::nullopt; }
    static std::optional<Predicate> uidPredicateWithString(std::string_view, int32_t) { return std::nullopt; }

private:
    Object* reader_;
};

} // namespace zk
