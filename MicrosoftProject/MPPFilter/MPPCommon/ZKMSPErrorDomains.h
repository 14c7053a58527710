#pragma once
// Error domains of the MS Project filters.

namespace zk {

// Codes: 1 unsupported application, 3 downgraded format, 4 unopenable file,
// 5 exception, 6 password-protected file, 100 path query not answered.
inline constexpr const char* kZKMSPGeneralErrorDomain = "com.varoworks.DERADEzodid.GeneralErrorDomain";
// Codes: the compound-file engine's.
inline constexpr const char* kOLE2StreamReaderErrorDomain = "com.varoworks.DERADEzodid.OLE2StreamReaderErrorDomain";

enum : long {
    kZKMSPUnsupportedApplicationError = 1,
    kZKMSPFormatDowngradeError = 3,
    kZKMSPUnopenableFileError = 4,
    kZKMSPExceptionError = 5,
    kZKMSPPasswordProtectedError = 6,
    kZKMSPQueryNotAnsweredError = 100,
};

} // namespace zk
