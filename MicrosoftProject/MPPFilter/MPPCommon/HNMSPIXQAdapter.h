#pragma once
// Base of the path-query adapters of the MPP readers. Each reader kind makes
// one adapter kind that holds the path vocabulary of its object kind and
// turns element names into calls on the reader. The adapter keeps a
// non-owning back reference to its reader, which owns the adapter.
//
// The base answers every query (the constants forms included) with none, 0,
// 0.0 or false and the not-ported error (kZKMSPGeneralErrorDomain, code 100,
// "... Must implement in subclass."); adapter kinds call it for every element
// name they do not know. singleObjectForXQuery(xquery, error) answers the
// first object of objectsForXQuery(xquery, error), with no error of its own.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQuery.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MSPXQParser.h"

#include <cstddef>
#include <vector>

namespace zk {

class HNMSPIXQResponder;

class HNMSPIXQAdapter : public HNMSPIXQuery {
public:
    // Only records the reader: the reader may still be under construction.
    explicit HNMSPIXQAdapter(HNMSPIXQResponder* reader) : reader_(reader) {}

    HNMSPIXQResponder* reader() const { return reader_; }

    // Appends the components of the path through the shared parser.
    virtual void parseXQuery(std::string_view xquery, std::vector<MSPXQComponent>& components) const;
    // The names of components [location, location + length) joined by "/"
    // (length 0: to the end; an end past the list is cut; predicates are not
    // carried); "" when location is at or past the end.
    virtual std::string stringFromXQComponents(const std::vector<MSPXQComponent>& components, size_t location,
                                               size_t length) const;

    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;
    ValueArray objectsForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    Value singleObjectForXQuery(std::string_view xquery, Error* error) override;
    Value singleObjectForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, const ValueDictionary& constants,
                                                    Error* error) override;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;
    int64_t intValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    double floatValueForXQuery(std::string_view xquery, Error* error) override;
    double floatValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    bool boolValueForXQuery(std::string_view xquery, Error* error) override;
    bool boolValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;

private:
    HNMSPIXQResponder* reader_;
};

} // namespace zk
