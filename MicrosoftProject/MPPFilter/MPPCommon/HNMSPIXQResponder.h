#pragma once
// Base of every MPP reader object that answers path queries. It owns one
// adapter, made by the kind's newXQAdapter() on the first query (a virtual
// cannot be called while the base is being constructed), and hands every
// query to it unchanged. A kind that makes no adapter answers every query
// with none, 0, 0.0 or false and leaves the error untouched.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQuery.h"
#include "Platform/Foundation/Object.h"

#include <memory>

namespace zk {

class HNMSPIXQResponder : public Object, public virtual HNMSPIXQuery {
public:
    // The adapter, made on first use; null for kinds without one.
    HNMSPIXQAdapter* xqAdapter();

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

protected:
    // The kind's adapter, made with this reader; the base makes none.
    virtual std::unique_ptr<HNMSPIXQAdapter> newXQAdapter();

private:
    std::unique_ptr<HNMSPIXQAdapter> xqAdapter_;
    bool adapterMade_ = false;
};

} // namespace zk
