#include "App/ZKDocumentTypes.h"

namespace zk {

const char* const ZKZarvik2DocumentType = "com.varoworks.zarvik2.planfile";
const char* const ZKZarvikDocumentType = "com.varoworks.zarvik.planfile";
const char* const ZKZarvik3DashboardDocumentType = "com.varoworks.zarvik3.dashboard";

const char* const ZKZarvik2FileExtension = "zklx";
const char* const ZKZarvikFileExtension = "zarvik";

const char* const ZKErrorDomain = "com.varoworks.Zarvik.ErrorDomain";

} // namespace zk
