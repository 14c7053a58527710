#pragma once
// What the import mappers share: the keys of the driver's info dictionary,
// the plan XML namespace, the two kinds of failure of an import and small
// helpers over the XML node model.
//
// A failure of the input or of an argument is an HNMSPINamedException (a
// name and a reason); a broken consistency check is a std::logic_error
// carrying its fixed message. The driver catches both at the top of an
// import and reports them as error code 5.
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQuery.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zk {

inline constexpr const char* kInfoMSPProjectName = "InfoMSPDIProjectName";
inline constexpr const char* kInfoMSPBaselineNumber = "InfoMSPDIBaselineNumber";
inline constexpr const char* kInfoZKLXScenarioName = "InfoZKLXScenarioName";
inline constexpr const char* kInfoZKLXTemplateUrl = "InfoZKLXTemplateUrll";

inline constexpr const char* kZarvik2Namespace = "http://www.varoworks.com/namespace/Zarvik/v2";
inline constexpr const char* kZarvikAppVerion = "2.x";
inline constexpr int32_t kMSPDIVersion_2007 = 12;

class HNMSPINamedException : public std::runtime_error {
public:
    HNMSPINamedException(std::string name, const std::string& reason)
        : std::runtime_error(reason), name_(std::move(name))
    {
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// Raises the consistency failure with the message when the condition fails.
inline void mspiAssert(bool condition, const std::string& message)
{
    if (!condition)
        throw std::logic_error(message);
}

// The first child element of that name; null when there is none.
Ref<HNMSPCXMLElement> mspiChildElement(const HNMSPCXMLNode& parent, std::string_view name);
// The child element of that name, appended when missing.
Ref<HNMSPCXMLElement> mspiChildElementMaking(HNMSPCXMLElement& parent, std::string_view name);
// Index of the node among its parent's children, as insertChild counts them.
size_t mspiIndexInParent(const HNMSPCXMLNode& node);
// Inserts the element right after `anchor`, which must be a child of `parent`.
void mspiInsertAfter(HNMSPCXMLElement& parent, const Ref<HNMSPCXMLNode>& element, const HNMSPCXMLNode& anchor);
// The last child element of that name; null when there is none.
Ref<HNMSPCXMLElement> mspiLastChildElement(const HNMSPCXMLNode& parent, std::string_view name);

// Inserts a child into a plan "task" element at its place in the order the
// plan's reader takes a task's children (after the children of the same or
// an earlier place, before those of a later one).
void mspiInsertTaskChild(HNMSPCXMLElement& task, const Ref<HNMSPCXMLNode>& child);

// Query helpers that answer none for an absent or unreadable value.
std::optional<std::string> mspiString(HNMSPIXQuery& object, std::string_view path);
std::optional<int64_t> mspiInt(HNMSPIXQuery& object, std::string_view path);
std::optional<double> mspiFloat(HNMSPIXQuery& object, std::string_view path);
std::optional<bool> mspiBool(HNMSPIXQuery& object, std::string_view path);

// printf-style formatting into a string.
std::string mspiFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace zk
