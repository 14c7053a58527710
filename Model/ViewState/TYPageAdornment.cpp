#include "Model/ViewState/TYPageAdornment.h"

#include "Model/Plan/ZKProject.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Style/VSStyleContext.h"

#include <fstream>
#include <iterator>

namespace zk {

namespace {

// The longest linked file embedded into a plan; a larger one stays linked.
constexpr std::uintmax_t maximumEmbeddedFileSize = 64u * 1024 * 1024;

std::optional<Data> readWholeFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > maximumEmbeddedFileSize)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    Data data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return data;
}

} // namespace

TYPageAdornment::TYPageAdornment(ZKProject* owner) : owner_(owner) {}

TYPageAdornment::~TYPageAdornment() = default;

ZKProject* TYPageAdornment::owner() const
{
    return owner_.lock().get();
}

Ref<ZKPageAdornmentText> TYPageAdornment::valueOfType(const std::string& type, const std::string& atLocation,
                                                      const std::string& pageIdentifier) const
{
    auto page = pages_.find(pageIdentifier);
    if (page == pages_.end())
        return nullptr;
    auto fields = page->second.find(type);
    if (fields == page->second.end())
        return nullptr;
    auto text = fields->second.find(atLocation);
    return text == fields->second.end() ? nullptr : text->second;
}

void TYPageAdornment::setValue(const Ref<ZKPageAdornmentText>& value, const std::string& ofType,
                               const std::string& atLocation, const std::string& pageIdentifier)
{
    Fields& fields = pages_[pageIdentifier][ofType];
    if (value)
        fields[atLocation] = value;
    else
        fields.erase(atLocation);
}

bool TYPageAdornment::customHeadersAndFootersAreActiveForPage(const std::string& pageIdentifier) const
{
    return pageIdentifier == TYPAMasterPagePageIdentifier || customPages_.count(pageIdentifier) > 0;
}

void TYPageAdornment::setCustomHeadersAndFootersAreActive(bool active, const std::string& forPage)
{
    auto set = [&](const std::string& page) {
        if (active)
            customPages_.insert(page);
        else
            customPages_.erase(page);
    };
    set(forPage);
    if (forPage == TYPAOddPagesPageIdentifier)
        set(TYPAEvenPagesPageIdentifier);
    else if (forPage == TYPAEvenPagesPageIdentifier)
        set(TYPAOddPagesPageIdentifier);
}

Ref<VSStyle> TYPageAdornment::newBaseStyleForLocation(const std::string& location) const
{
    Ref<ZKProject> project = owner_.lock();
    Ref<VSStyle> base = project ? project->baseStyle() : nullptr;
    if (!base)
        return nullptr;
    Ref<VSStyle> style = make<VSStyle>(project->styleContext(), std::vector<Ref<VSStyle>>{base});
    // Where the style context knows a paragraph alignment attribute, the
    // field is aligned by its location.
    style->setValue(Value(location), "paragraph-alignment");
    return style;
}

template <class Visitor>
void TYPageAdornment::eachText(Visitor&& visitor)
{
    for (const char* page : {TYPAMasterPagePageIdentifier, TYPAOddPagesPageIdentifier, TYPAEvenPagesPageIdentifier,
                             TYPAFirstPagePageIdentifier}) {
        auto pageFields = pages_.find(page);
        if (pageFields == pages_.end())
            continue;
        for (const char* type : {TYPAHeadersIdentifier, TYPAFootersIdentifier}) {
            auto fields = pageFields->second.find(type);
            if (fields == pageFields->second.end())
                continue;
            for (const char* location : {TYPALeftHeaderFooterName, TYPACenterHeaderFooterName,
                                         TYPARightHeaderFooterName}) {
                auto text = fields->second.find(location);
                if (text != fields->second.end() && text->second)
                    visitor(*text->second);
            }
        }
    }
}

void TYPageAdornment::importExternalFiles()
{
    eachText([](ZKPageAdornmentText& text) {
        text.eachAttachment([](ZKPageAdornmentAttachment& attachment) {
            if (attachment.isVariable() || attachment.fileContents || !attachment.externalURL)
                return;
            std::optional<Data> contents = readWholeFile(*attachment.externalURL);
            if (!contents) {
                logWarning("Unable to embed the page attachment " + attachment.externalURL->string());
                return;
            }
            if (attachment.fileName.empty())
                attachment.fileName = attachment.externalURL->filename().string();
            attachment.fileContents = std::move(contents);
            attachment.externalURL.reset();
        });
    });
}

void TYPageAdornment::gatherAttachments(std::set<std::string>& gathered, ZKFolderContents& intoFolder)
{
    eachText([&](ZKPageAdornmentText& text) { text.gatherAttachments(gathered, intoFolder); });
}

} // namespace zk
