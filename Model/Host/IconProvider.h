#pragma once
// Where the model gets file icons. The model only holds the images; the
// application installs a provider that draws them (the GUI layer), tests
// install fakes. Without a provider attachments have no icon.

#include "Platform/Foundation/Object.h"

#include <filesystem>
#include <string_view>

namespace zk {

// An image made by an icon provider, opaque to the model.
class IconImage : public RefCounted {
public:
    ~IconImage() override = default;
};

class IconProvider {
public:
    virtual ~IconProvider() = default;

    // The icon of an existing file; null when there is none.
    virtual Ref<IconImage> iconForFile(const std::filesystem::path& path) = 0;
    // The icon of a file type, named by its file-name extension without the
    // full stop ("" for a name without one); null when there is no such icon.
    virtual Ref<IconImage> iconForFileType(std::string_view extension) = 0;
    // A new image of the icon's size: the icon drawn source-over at full
    // opacity, then the alias badge drawn source-over, flipped, over the whole
    // image from the badge's source rectangle at x 0, y half its height, of
    // half its width and half its height.
    virtual Ref<IconImage> iconWithAliasBadge(const IconImage& icon) = 0;
};

} // namespace zk
