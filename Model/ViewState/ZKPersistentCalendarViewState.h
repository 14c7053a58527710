#pragma once
// The saved calendar view: the resource view's state under the element
// name "calendar".

#include "Model/ViewState/ZKPersistentResourceViewState.h"

namespace zk {

class ZKPersistentCalendarViewState : public ZKPersistentResourceViewState {
public:
    static constexpr const char* xmlElementNameString = "calendar";

    std::string xmlElementName() const override { return xmlElementNameString; }
};

} // namespace zk
