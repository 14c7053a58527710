#pragma once
// The application's answers about the styles it offers a style context
// besides the context's named styles (the project's base, column title, note
// and resource styles).

#include "Platform/Foundation/Object.h"

#include <string>

namespace zk {

class VSStyle;
class VSStyleContext;

class VSStyleContextApplicationDefinedStyleDataSource {
public:
    virtual unsigned applicationDefinedStyleCountForStyleContext(VSStyleContext& context) = 0;
    virtual Ref<VSStyle> styleContextApplicationDefinedStyleAtIndex(VSStyleContext& context, unsigned index) = 0;
    virtual std::string styleContextNameForApplicationDefinedStyle(VSStyleContext& context, VSStyle& style) = 0;
    virtual bool styleContextShouldAllowUserEdits(VSStyleContext& context) = 0;
    virtual bool styleContextShouldMaintainSyncState(VSStyleContext& context) = 0;

protected:
    ~VSStyleContextApplicationDefinedStyleDataSource() = default;
};

} // namespace zk
