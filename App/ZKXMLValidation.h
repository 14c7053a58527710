#pragma once
// Validation of the plan package's XML members against our RELAX NG schemas
// ("Project" for "__TOC.xml", "Scenario" for each scenario file, "ChangeLog"
// for "__changelog.xml"). It is a diagnostic for saves with the user default
// "ValidateXMLOnSave": the outcome and the validator's messages go to the log,
// and nothing that is written depends on it.
//
// Each schema is read and parsed once per process and kept; validation may run
// on any thread.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The error domain of refused validations (bad schema name, missing or broken
// schema, data too long).
extern const char* const ZKXMLValidationErrorDomain;

enum ZKXMLValidationErrorCode : long {
    ZKXMLValidationInvalidCall = 1,   // data or schema longer than 2,147,483,647 bytes, or a bad schema name
    ZKXMLValidationSchemaMissing = 2, // no schema file of that name in any schema folder
    ZKXMLValidationSchemaInvalid = 3, // the schema file is not a usable RELAX NG schema
};

// The largest schema or XML data that is validated (libxml2 takes int sizes).
inline constexpr size_t ZKXMLValidationMaximumLength = 2147483647;

// The folders searched for "<name>.rng", in order: "share/zarvik/schemas"
// beside the folder of the model library, then the schema source folder given
// at build time.
std::vector<std::filesystem::path> schemaDirectories();

// The file of the named schema, or nothing when no folder holds it or the
// name is not a plain word (letters, digits, '-' and '_').
std::optional<std::filesystem::path> schemaPath(std::string_view schemaName);

// Validates `data` against the named schema; `memberName` names the document
// in the validator's messages. Answers true when the data is valid. Invalid
// data answers false and leaves `error` alone (the reasons are logged); a
// refused call (bad name, missing schema, data too long) answers false and
// fills `error`.
bool validateXMLData(std::span<const uint8_t> data, std::string_view schemaName, std::string_view memberName,
                     Error* error = nullptr);
inline bool validateXMLData(const Data& data, std::string_view schemaName, std::string_view memberName,
                            Error* error = nullptr)
{
    return validateXMLData(std::span<const uint8_t>(data.data(), data.size()), schemaName, memberName, error);
}

} // namespace zk
