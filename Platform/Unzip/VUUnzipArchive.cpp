#include "Platform/Unzip/VUUnzipArchive.h"

#include "Platform/Unzip/VUZipNames.h"

#include <zip.h>

#include <algorithm>
#include <string>

namespace zk {

const char* const VUUnzipErrorDomain = "VUUnzip";

namespace {

bool failZip(Error* error, const std::string& what, zip_error_t* zipError)
{
    std::string reason = zipError ? zip_error_strerror(zipError) : "unknown error";
    return fail(error, VUUnzipErrorDomain, zipError ? zip_error_code_zip(zipError) : 0, what + ": " + reason);
}

} // namespace

Ref<VUUnzipArchive> VUUnzipArchive::archiveWithData(Data data, Error* error, uint64_t maxEntryBytes,
                                                    uint64_t maxTotalBytes)
{
    // libzip takes empty data for an empty archive; a zip file has at least
    // its 22-byte end record.
    if (data.size() < 22) {
        fail(error, VUUnzipErrorDomain, ZIP_ER_NOZIP, "Not a readable zip archive: the data is too short");
        return nullptr;
    }
    Ref<VUUnzipArchive> archive = make<VUUnzipArchive>();
    archive->data_ = std::move(data);
    archive->maxEntryBytes_ = maxEntryBytes;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(archive->data_.data(), archive->data_.size(), 0, &zipError);
    if (!source) {
        failZip(error, "Cannot read the zip data", &zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!zip) {
        zip_source_free(source);
        failZip(error, "Not a readable zip archive", &zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    archive->archive_ = zip;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            failZip(error, "Cannot read a zip entry", zip_get_error(zip));
            return nullptr;
        }
        std::string name = stat.name;
        if (!VUIsSafeEntryName(name)) {
            fail(error, VUUnzipErrorDomain, ZIP_ER_INVAL, "The zip entry name \"" + name + "\" is not allowed");
            return nullptr;
        }
        total += stat.size;
        if (stat.size > maxEntryBytes) {
            fail(error, VUUnzipErrorDomain, ZIP_ER_MEMORY,
                 "The zip entry \"" + name + "\" is too large: it expands to " + std::to_string(stat.size) +
                     " bytes, more than the " + std::to_string(maxEntryBytes) + " allowed");
            return nullptr;
        }
        if (total > maxTotalBytes) {
            fail(error, VUUnzipErrorDomain, ZIP_ER_MEMORY,
                 "The zip archive is too large: its entries expand to more than " + std::to_string(maxTotalBytes) +
                     " bytes");
            return nullptr;
        }
        archive->entries_.push_back({name, stat.size, name.back() == '/'});
    }
    return archive;
}

VUUnzipArchive::~VUUnzipArchive()
{
    if (archive_)
        zip_discard(static_cast<zip_t*>(archive_));
}

const VUUnzipArchive::Entry* VUUnzipArchive::entryNamed(std::string_view name) const
{
    for (const Entry& entry : entries_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::optional<Data> VUUnzipArchive::dataForEntry(const Entry& entry, Error* error) const
{
    zip_t* zip = static_cast<zip_t*>(archive_);
    zip_int64_t index = zip_name_locate(zip, entry.name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        fail(error, VUUnzipErrorDomain, ZIP_ER_NOENT, "No zip entry \"" + entry.name + "\"");
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(index), 0);
    if (!file) {
        failZip(error, "Cannot open the zip entry \"" + entry.name + "\"", zip_get_error(zip));
        return std::nullopt;
    }
    // One byte more than declared is asked for, so that data longer than its
    // header says is caught instead of silently cut. The buffer grows with
    // what actually inflates, so a header that declares more than the data
    // holds costs no memory.
    const zip_uint64_t wanted = entry.uncompressedSize + 1;
    Data data(size_t(std::min<zip_uint64_t>(wanted, zip_uint64_t(1) << 20)));
    zip_uint64_t done = 0;
    while (done < wanted) {
        if (done == data.size())
            data.resize(size_t(std::min<zip_uint64_t>(wanted, zip_uint64_t(data.size()) * 2)));
        zip_int64_t n = zip_fread(file, data.data() + done, data.size() - done);
        if (n < 0) {
            failZip(error, "Cannot inflate the zip entry \"" + entry.name + "\"", zip_file_get_error(file));
            zip_fclose(file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += zip_uint64_t(n);
    }
    zip_fclose(file);
    if (done != entry.uncompressedSize) {
        fail(error, VUUnzipErrorDomain, ZIP_ER_INCONS,
             "The zip entry \"" + entry.name + "\" does not have the size its header gives");
        return std::nullopt;
    }
    data.resize(size_t(done));
    return data;
}

std::optional<Data> VUUnzipArchive::dataForEntryNamed(std::string_view name, Error* error) const
{
    const Entry* entry = entryNamed(name);
    if (!entry) {
        fail(error, VUUnzipErrorDomain, ZIP_ER_NOENT, "No zip entry \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    return dataForEntry(*entry, error);
}

} // namespace zk
