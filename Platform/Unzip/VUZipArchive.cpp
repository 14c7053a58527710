#include "Platform/Unzip/VUZipArchive.h"

#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Unzip/VUZipNames.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <zip.h>

namespace zk {

const char* const VUZipErrorDomain = "VUZip";

namespace {

bool failArchive(Error* error, const std::string& what, zip_error_t* zipError)
{
    std::string reason = zipError ? zip_error_strerror(zipError) : "unknown error";
    return fail(error, VUZipErrorDomain, zipError ? zip_error_code_zip(zipError) : 0, what + ": " + reason);
}

} // namespace

VUZipArchive::VUZipArchive()
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (source) {
        // The archive frees its source when closed; the extra reference keeps
        // the bytes for close() to answer.
        zip_source_keep(source);
        zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &zipError);
        if (zip) {
            source_ = source;
            archive_ = zip;
        } else {
            zip_source_free(source);
            zip_source_free(source);
        }
    }
    zip_error_fini(&zipError);
}

VUZipArchive::~VUZipArchive()
{
    if (archive_)
        zip_discard(static_cast<zip_t*>(archive_));
    if (source_)
        zip_source_free(static_cast<zip_source_t*>(source_));
}

bool VUZipArchive::appendData(const Data& data, std::string_view name, SystemDate modified, Error* error)
{
    zip_t* zip = static_cast<zip_t*>(archive_);
    if (!zip)
        return fail(error, VUZipErrorDomain, ZIP_ER_INVAL, "The zip archive is closed");
    std::string entryName(name);
    if (!VUIsSafeEntryName(entryName) || entryName.back() == '/')
        return fail(error, VUZipErrorDomain, ZIP_ER_INVAL, "The zip entry name \"" + entryName + "\" is not allowed");
    void* copy = std::malloc(data.empty() ? 1 : data.size());
    if (!copy)
        return fail(error, VUZipErrorDomain, ZIP_ER_MEMORY, "Out of memory");
    if (!data.empty())
        std::memcpy(copy, data.data(), data.size());
    zip_source_t* source = zip_source_buffer(zip, copy, data.size(), 1);
    if (!source) {
        std::free(copy);
        return failArchive(error, "Cannot add \"" + entryName + "\"", zip_get_error(zip));
    }
    zip_int64_t index = zip_file_add(zip, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return failArchive(error, "Cannot add \"" + entryName + "\"", zip_get_error(zip));
    }
    zip_file_set_mtime(zip, zip_uint64_t(index), time_t(modified.unixTime()), 0);
    return true;
}

bool VUZipArchive::appendFolder(const VFFileWrapper& folder, std::string_view prefix, SystemDate modified,
                                Error* error)
{
    for (const auto& [name, member] : folder.fileWrappers()) {
        std::string path = std::string(prefix) + name;
        bool ok = member->isDirectory() ? appendFolder(*member, path + "/", modified, error)
                                        : appendData(member->regularFileContents(), path, modified, error);
        if (!ok)
            return false;
    }
    return true;
}

std::optional<Data> VUZipArchive::close(Error* error)
{
    zip_t* zip = static_cast<zip_t*>(archive_);
    zip_source_t* source = static_cast<zip_source_t*>(source_);
    if (!zip || !source) {
        fail(error, VUZipErrorDomain, ZIP_ER_INVAL, "The zip archive is closed");
        return std::nullopt;
    }
    if (zip_close(zip) != 0) {
        failArchive(error, "Cannot finish the zip archive", zip_get_error(zip));
        return std::nullopt;
    }
    archive_ = nullptr;
    Data bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0) {
        failArchive(error, "Cannot read the zip archive back", zip_source_error(source));
        return std::nullopt;
    }
    bytes.resize(size_t(stat.size));
    zip_int64_t n = bytes.empty() ? 0 : zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (n < 0 || size_t(n) != bytes.size()) {
        failArchive(error, "Cannot read the zip archive back", zip_source_error(source));
        return std::nullopt;
    }
    return bytes;
}

} // namespace zk
