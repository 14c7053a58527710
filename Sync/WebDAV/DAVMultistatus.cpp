#include "Sync/WebDAV/DAVMultistatus.h"

#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

std::string lastPathComponent(std::string_view path)
{
    if (auto query = path.find_first_of("?#"); query != std::string_view::npos)
        path = path.substr(0, query);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool hasPathExtension(std::string_view name, std::string_view extension)
{
    return name.size() > extension.size() + 1 && name.ends_with(extension)
        && name[name.size() - extension.size() - 1] == '.';
}

std::string deletingPathExtension(std::string_view name)
{
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

std::optional<std::string> textOfChild(const Ref<VFXMLElement>& element, std::string_view name)
{
    if (!element)
        return std::nullopt;
    if (auto child = element->firstChildNamed(name))
        return child->characterData();
    return std::nullopt;
}

Ref<VFXMLElement> DAVResponse::firstProperty(std::string_view name) const
{
    if (propstats.empty() || !propstats.front().prop)
        return {};
    return propstats.front().prop->firstChildNamed(name);
}

std::optional<std::vector<DAVResponse>> parseMultistatus(const Data& data, Error* error)
{
    auto document = VFXMLDocument::withData(data, error);
    if (!document || !document->rootElement())
        return std::nullopt;
    std::vector<DAVResponse> responses;
    for (const auto& child : document->rootElement()->children()) {
        if (!child.isElement() || child.element()->name() != "response")
            continue;
        const auto& element = child.element();
        DAVResponse response;
        response.href = textOfChild(element, "href").value_or("");
        for (const auto& part : element->children()) {
            if (!part.isElement() || part.element()->name() != "propstat")
                continue;
            DAVPropstat propstat;
            propstat.status = textOfChild(part.element(), "status").value_or("");
            propstat.prop = part.element()->firstChildNamed("prop");
            response.propstats.push_back(std::move(propstat));
        }
        responses.push_back(std::move(response));
    }
    return responses;
}

std::optional<std::string> firstRefusedPropertyStatus(const Data& proppatchAnswer)
{
    auto responses = parseMultistatus(proppatchAnswer, nullptr);
    if (!responses)
        return std::nullopt;
    for (const auto& response : *responses)
        for (const auto& propstat : response.propstats)
            if (!propstat.isSuccess())
                return propstat.status;
    return std::nullopt;
}

} // namespace zk
