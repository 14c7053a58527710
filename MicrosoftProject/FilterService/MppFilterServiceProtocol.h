#pragma once
// The message between the application and the MPP filter service: import
// one MPP or MPT file, given references to the file and to the template
// package and whether a file saved in an older format by a newer
// application may be read; the reply holds a reference to the converted
// package, or nothing when the import failed.

namespace zk {

inline constexpr const char* MPPFilterServiceName = "com.varoworks.Zarvik3.MppFilterService";
inline constexpr const char* kMppFilterImportMessage =
    "importMPPFromBookmarkData:templateBookmarkData:acceptDowngrade:resultHandler:";
inline constexpr const char* kMppFilterAcceptDowngradeKey = "accept-downgrade";

} // namespace zk
