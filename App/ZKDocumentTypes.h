#pragma once
// The document types the application reads and writes.

namespace zk {

// The native plan package (a folder or a zip of XML files), extension "zklx".
extern const char* const ZKZarvik2DocumentType;
// The legacy package holding "contents.xml", extension "zarvik".
extern const char* const ZKZarvikDocumentType;
// A dashboard of several plans.
extern const char* const ZKZarvik3DashboardDocumentType;

// The file name extensions of the two plan types.
extern const char* const ZKZarvik2FileExtension;
extern const char* const ZKZarvikFileExtension;

// The application's error domain.
extern const char* const ZKErrorDomain;

} // namespace zk
