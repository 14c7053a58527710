#pragma once
// The legacy plan file: a package folder whose member "contents.xml" holds
// the plan's property list, or a single file holding it. The bytes may be
// compressed (gzip or zlib); expanded they are an XML or binary property
// list whose top level is a dictionary (see ZKLegacyArchive).
//
// Expansion is bounded: more than maximumContentsSize bytes, compressed or
// not, are refused with an error, whatever the stream claims.

#include "App/ZKDocumentTypes.h"
#include "App/ZKLegacyArchive.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <filesystem>
#include <optional>

namespace zk {

// A plan that cannot be read has code 1 in the application's error domain
// (ZKErrorDomain).
enum ZKLegacyPlanErrorCode : long {
    ZKLegacyPlanReadError = 1,
};

// The member of a package folder that holds the property list.
extern const char* const ZKLegacyContentsFileName;

class ZKLegacyPlanFile {
public:
    // 256 MiB, the most the XML reader takes.
    static constexpr size_t maximumContentsSize = size_t(256) << 20;

    // Starts with the gzip or the zlib header.
    static bool dataMightBeCompressed(const Data& data);
    // The expanded bytes of gzip or zlib data (concatenated gzip members
    // included), or none with the reason: a damaged or truncated stream,
    // trailing bytes, or more than `limit` bytes.
    static std::optional<Data> decompressedData(const Data& data, Error* error,
                                                size_t limit = maximumContentsSize);
    // The bytes as one gzip member.
    static std::optional<Data> gzipCompressedData(const Data& data, Error* error);

    // The property list of the file or package at `path` (any property-list
    // form, compressed or not); none with the reason when it cannot be read
    // or its top level is not a dictionary.
    static std::optional<ValueDictionary> contentsDictionaryFromPath(const std::filesystem::path& path,
                                                                     Error* error);

    // What the document keeps of a legacy plan besides the model.
    struct ReadResult {
        ValueArray displayProperties;
        Value ganttTaskBarLabels;
        Value timelineTaskBarLabels;
        // Lines logged for links to unknown objects.
        std::vector<std::string> log;
    };

    // Reads the plan at `path` into the project, which gets a new scenario
    // (and a "Baseline" scenario when the plan keeps plan dates). Expansion
    // flags go to `ioDelegate` when given. An empty project title becomes
    // the file name without extension. Fails with ZKLegacyPlanReadError
    // when the file holds no plan or the newer-version handler cancels.
    static std::optional<ReadResult> readPlan(ZKProject& project, const std::filesystem::path& path,
                                              ZKProjectIODelegateProtocol* ioDelegate,
                                              ZKLegacyArchive::NewerVersionHandler newerVersionHandler,
                                              Error* error);
};

} // namespace zk
