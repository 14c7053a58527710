#include "App/ZKLegacyPlanFile.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"

#include <zlib.h>

#include <fstream>
#include <system_error>

namespace zk {

const char* const ZKLegacyContentsFileName = "contents.xml";

namespace {

bool readError(Error* error, const std::string& reason)
{
    return fail(error, ZKErrorDomain, ZKLegacyPlanReadError, reason);
}

// The whole file, refusing files larger than the limit before reading.
std::optional<Data> readFileBounded(const std::filesystem::path& path, Error* error)
{
    std::error_code code;
    // Links are not followed: a package's member that is a link could lead
    // anywhere on the disk. (A plan opened through a link is read where the
    // link points before its path gets here.)
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, code))) {
        readError(error, "\"" + path.filename().string() +
                             "\" is a symbolic link, which plan files do not follow.");
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(path, code)) {
        readError(error, "\"" + path.filename().string() + "\" is not a readable file.");
        return std::nullopt;
    }
    const uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > ZKLegacyPlanFile::maximumContentsSize) {
        readError(error, "\"" + path.filename().string() + "\" is too large to be a plan.");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    Data data(size_t(size), 0);
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()))) {
        readError(error, "\"" + path.filename().string() + "\" could not be read.");
        return std::nullopt;
    }
    return data;
}

} // namespace

bool ZKLegacyPlanFile::dataMightBeCompressed(const Data& data)
{
    if (data.size() < 2)
        return false;
    if (data[0] == 0x1f && data[1] == 0x8b)
        return true;
    // A zlib header: deflate method, a window of at most 32 KiB and a check
    // value that makes the first two bytes a multiple of 31.
    return (data[0] & 0x0f) == 8 && (data[0] >> 4) <= 7 && ((unsigned(data[0]) << 8) | data[1]) % 31 == 0;
}

std::optional<Data> ZKLegacyPlanFile::decompressedData(const Data& data, Error* error, size_t limit)
{
    const auto failed = [&](const std::string& reason) -> std::optional<Data> {
        readError(error, "Unable to decompress the plan: " + reason);
        return std::nullopt;
    };
    if (data.empty())
        return failed("no data");
    const auto tooLarge = [&]() -> std::optional<Data> {
        readError(error, "The plan is too large: its compressed data expands to more than " +
                             std::to_string(limit >> 20) + " MB.");
        return std::nullopt;
    };
    Data out;
    // A single gzip member ends with its expanded size (modulo 4 GiB): one
    // that declares more than the limit is refused before inflating, and a
    // smaller one sizes the output at once. The inflated bytes are counted
    // all the same, whatever the trailer says.
    if (data.size() >= 18 && data[0] == 0x1f && data[1] == 0x8b) {
        const size_t n = data.size();
        const uint32_t declared = uint32_t(data[n - 4]) | uint32_t(data[n - 3]) << 8 | uint32_t(data[n - 2]) << 16 |
                                  uint32_t(data[n - 1]) << 24;
        if (declared > limit)
            return tooLarge();
        out.reserve(declared);
    }
    z_stream stream{};
    // 32 + 15: detect gzip or zlib from the header, the largest window.
    if (inflateInit2(&stream, 32 + 15) != Z_OK)
        return failed("the decompressor could not start");
    uint8_t buffer[64 * 1024];
    size_t consumed = 0;
    int status = Z_OK;
    while (true) {
        // Inputs larger than what one call takes are fed in slices.
        const size_t slice = std::min<size_t>(data.size() - consumed, 1u << 30);
        stream.next_in = const_cast<Bytef*>(data.data() + consumed);
        stream.avail_in = uInt(slice);
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                inflateEnd(&stream);
                return failed(status == Z_BUF_ERROR ? "the data ends too early" : "the data is damaged");
            }
            const size_t produced = sizeof buffer - stream.avail_out;
            if (out.size() + produced > limit) {
                inflateEnd(&stream);
                return tooLarge();
            }
            out.insert(out.end(), buffer, buffer + produced);
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
        consumed += slice - stream.avail_in;
        if (status == Z_STREAM_END) {
            if (consumed == data.size())
                break;
            // Another gzip member may follow; anything else is trailing junk.
            if (data.size() - consumed >= 2 && data[consumed] == 0x1f && data[consumed + 1] == 0x8b) {
                inflateReset(&stream);
                continue;
            }
            inflateEnd(&stream);
            return failed("unexpected bytes follow the compressed data");
        }
        if (consumed == data.size()) {
            inflateEnd(&stream);
            return failed("the data ends too early");
        }
    }
    inflateEnd(&stream);
    return out;
}

std::optional<Data> ZKLegacyPlanFile::gzipCompressedData(const Data& data, Error* error)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        fail(error, ZKErrorDomain, 0, "The compressor could not start.");
        return std::nullopt;
    }
    Data out(deflateBound(&stream, uLong(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        fail(error, ZKErrorDomain, 0, "The plan could not be compressed.");
        return std::nullopt;
    }
    return out;
}

std::optional<ValueDictionary> ZKLegacyPlanFile::contentsDictionaryFromPath(const std::filesystem::path& path,
                                                                            Error* error)
{
    std::error_code code;
    const std::filesystem::path file =
        std::filesystem::is_directory(path, code) ? path / ZKLegacyContentsFileName : path;
    std::optional<Data> data = readFileBounded(file, error);
    if (!data)
        return std::nullopt;
    if (dataMightBeCompressed(*data)) {
        data = decompressedData(*data, error);
        if (!data)
            return std::nullopt;
    }
    Error parseError;
    std::optional<Value> value = propertyListFromData(*data, &parseError);
    if (!value) {
        readError(error, "File " + path.filename().string() + " does not appear to contain valid Zarvik data. "
                             + parseError.localizedDescription);
        return std::nullopt;
    }
    if (!value->isDictionary()) {
        readError(error, "File " + path.filename().string()
                             + " does not appear to contain valid Zarvik data: its property list is not a dictionary.");
        return std::nullopt;
    }
    return value->dictionaryValue();
}

std::optional<ZKLegacyPlanFile::ReadResult> ZKLegacyPlanFile::readPlan(
    ZKProject& project, const std::filesystem::path& path, ZKProjectIODelegateProtocol* ioDelegate,
    ZKLegacyArchive::NewerVersionHandler newerVersionHandler, Error* error)
{
    std::optional<ValueDictionary> contents = contentsDictionaryFromPath(path, error);
    if (!contents)
        return std::nullopt;
    // A plan written by any version holds at least its version and display
    // settings; a dictionary without a single entry holds no plan, and a
    // task list of another type would open as an empty plan.
    if (contents->empty()) {
        readError(error, "File " + path.filename().string() + " does not appear to contain valid Zarvik data: "
                             "its property list is empty.");
        return std::nullopt;
    }
    for (const char* key : {"tasks", "resources"}) {
        if (auto it = contents->find(key); it != contents->end() && !it->second.isArray()) {
            readError(error, "File " + path.filename().string() + " does not appear to contain valid Zarvik data: "
                                 "its \"" + key + "\" entry is not a list.");
            return std::nullopt;
        }
    }

    UndoManager* undo = project.undoManager();
    if (undo)
        undo->disableUndoRegistration();
    ZKLegacyArchive archive(project);
    archive.setIoDelegate(ioDelegate);
    archive.setNewerVersionHandler(std::move(newerVersionHandler));
    archive.setDocumentFolder(path.parent_path());

    if (!archive.loadArchivePropertyList(*contents)) {
        archive.archivePropertyListLoadingComplete();
        if (undo)
            undo->enableUndoRegistration();
        readError(error, "File " + path.filename().string() + " does not appear to contain valid Zarvik data.");
        return std::nullopt;
    }
    Ref<ZKScenario> scenario = make<ZKScenario>();
    if (project.scenarioPlaceholders().empty())
        scenario->setIsActualScenario(true);
    project.addScenario(scenario);
    archive.loadScenarioArchivePropertyList(*scenario, *contents);
    archive.archivePropertyListLoadingComplete();
    if (undo)
        undo->enableUndoRegistration();

    ReadResult result;
    const ValueDictionary& top = *contents;
    if (auto it = top.find("displayProperties"); it != top.end() && it->second.isArray())
        result.displayProperties = it->second.arrayValue();
    if (auto it = top.find("taskBarLabels"); it != top.end() && it->second.isDictionary()) {
        result.ganttTaskBarLabels = it->second["Gantt View"];
        result.timelineTaskBarLabels = it->second["Timeline View"];
    }
    result.log = archive.log();
    if (project.title().empty())
        project.setTitle(path.stem().string());
    return result;
}

} // namespace zk
