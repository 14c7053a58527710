#include "StrovaneShapes/Styles/LineEnd.h"

#include "StrovaneShapes/Styles/StyleGraphic.h"

#include <map>
#include <mutex>

namespace zk {

namespace {

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Ref<LineEnd>>& lineEndRegistry()
{
    static std::map<std::string, Ref<LineEnd>> lineEnds;
    return lineEnds;
}

} // namespace

void LineEnd::registerLineEnd(const Ref<LineEnd>& lineEnd)
{
    if (!lineEnd)
        return;
    std::lock_guard lock(registryMutex());
    lineEndRegistry()[lineEnd->lineEndName()] = lineEnd;
}

Ref<LineEnd> LineEnd::lineEndWithName(const std::string& name)
{
    std::lock_guard lock(registryMutex());
    auto it = lineEndRegistry().find(name);
    return it == lineEndRegistry().end() ? nullptr : it->second->copy();
}

std::string DTStyleExportContext::identifierForLineEnd(const LineEnd* lineEnd) const
{
    return lineEnd ? lineEnd->lineEndName() : "0";
}

Ref<LineEnd> DTStyleImportContext::lineEndFromIdentifier(const std::string& identifier) const
{
    if (identifier.empty() || identifier == "0")
        return nullptr;
    return LineEnd::lineEndWithName(identifier);
}

} // namespace zk
