#pragma once
// Names shared by the MSPDI filter: the keys of the info dictionary that the
// service hands to the import driver, the two XML namespaces, the save
// versions and the plan's week-day names.

namespace zk {

inline constexpr const char* kInfoMSPProjectName = "InfoMSPDIProjectName";
inline constexpr const char* kInfoMSPBaselineNumber = "InfoMSPDIBaselineNumber";
inline constexpr const char* kInfoZKLXScenarioName = "InfoZKLXScenarioName";
inline constexpr const char* kInfoZKLXTemplateUrl = "InfoZKLXTemplateUrll";

inline constexpr const char* kMSProjectNamespace = "http://schemas.microsoft.com/project";
inline constexpr const char* kZarvik2Namespace = "http://www.varoworks.com/namespace/Zarvik/v2";
inline constexpr const char* kZarvikAppVerion = "2.x";

// MS Project save versions.
inline constexpr long kMSPDIVersion_2003 = 9;
inline constexpr long kMSPDIVersion_2007 = 12;
inline constexpr long kMSPDIVersion_2010 = 14;

} // namespace zk
