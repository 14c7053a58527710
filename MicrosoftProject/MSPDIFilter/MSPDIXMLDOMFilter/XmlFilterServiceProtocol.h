#pragma once
// The messages between the application and the XML filter service. The
// application asks the service to import one MSPDI file with
// kXmlFilterImportMessage, giving references to the file and to the
// template package; the reply holds a reference to the package written in
// the service's temporary folder, or nothing when the import failed. What
// the service writes to its standard output and standard error comes to the
// application as its log.

namespace zk {

inline constexpr const char* XMLFilterServiceName = "com.varoworks.Zarvik3.XmlFilterService";

inline constexpr const char* kXmlFilterServiceMessageKey = "message";
inline constexpr const char* kXmlFilterImportMessage = "importMSPXMLFromBookmarkData:templateBookmarkData:resultHandler:";
inline constexpr const char* kXmlFilterInputBookmarkKey = "input";
inline constexpr const char* kXmlFilterTemplateBookmarkKey = "template";
// False for a request without result handler: the service then sends no reply.
inline constexpr const char* kXmlFilterWantsReplyKey = "wants-reply";
inline constexpr const char* kXmlFilterResultBookmarkKey = "result";

} // namespace zk
