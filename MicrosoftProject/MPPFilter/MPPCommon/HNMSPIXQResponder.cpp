#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQResponder.h"

namespace zk {

std::unique_ptr<HNMSPIXQAdapter> HNMSPIXQResponder::newXQAdapter()
{
    return nullptr;
}

HNMSPIXQAdapter* HNMSPIXQResponder::xqAdapter()
{
    if (!adapterMade_) {
        adapterMade_ = true;
        xqAdapter_ = newXQAdapter();
    }
    return xqAdapter_.get();
}

#define ZK_FORWARD(fallback, ...)                   \
    if (HNMSPIXQAdapter* adapter = xqAdapter())     \
        return adapter->__VA_ARGS__;                \
    return fallback

ValueArray HNMSPIXQResponder::objectsForXQuery(std::string_view xquery, Error* error)
{
    ZK_FORWARD({}, objectsForXQuery(xquery, error));
}

ValueArray HNMSPIXQResponder::objectsForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    ZK_FORWARD({}, objectsForXQuery(xquery, constants, error));
}

Value HNMSPIXQResponder::singleObjectForXQuery(std::string_view xquery, Error* error)
{
    ZK_FORWARD({}, singleObjectForXQuery(xquery, error));
}

Value HNMSPIXQResponder::singleObjectForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    ZK_FORWARD({}, singleObjectForXQuery(xquery, constants, error));
}

std::optional<std::string> HNMSPIXQResponder::stringValueForXQuery(std::string_view xquery, Error* error)
{
    ZK_FORWARD(std::nullopt, stringValueForXQuery(xquery, error));
}

std::optional<std::string> HNMSPIXQResponder::stringValueForXQuery(std::string_view xquery,
                                                                   const ValueDictionary& constants, Error* error)
{
    ZK_FORWARD(std::nullopt, stringValueForXQuery(xquery, constants, error));
}

int64_t HNMSPIXQResponder::intValueForXQuery(std::string_view xquery, Error* error)
{
    ZK_FORWARD(0, intValueForXQuery(xquery, error));
}

int64_t HNMSPIXQResponder::intValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    ZK_FORWARD(0, intValueForXQuery(xquery, constants, error));
}

double HNMSPIXQResponder::floatValueForXQuery(std::string_view xquery, Error* error)
{
    ZK_FORWARD(0.0, floatValueForXQuery(xquery, error));
}

double HNMSPIXQResponder::floatValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    ZK_FORWARD(0.0, floatValueForXQuery(xquery, constants, error));
}

bool HNMSPIXQResponder::boolValueForXQuery(std::string_view xquery, Error* error)
{
    ZK_FORWARD(false, boolValueForXQuery(xquery, error));
}

bool HNMSPIXQResponder::boolValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    ZK_FORWARD(false, boolValueForXQuery(xquery, constants, error));
}

#undef ZK_FORWARD

} // namespace zk
