// The lint's graphic files: a game folder's, found as the runtime finds them
// (the folder, then the RTP folders the stand-in knows; the name as
// written, then with each graphic extension), read with the stand-in's readers.
#include "standin/encoding.h"
#include "standin/standin.h"
#include "tools/lint/lint.h"

namespace lint {

namespace {

class FolderFiles final : public GraphicFiles {
public:
    explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}

    bool found(const std::string& name) const override {
        return standin::findGraphic(folder_, standin::state().rtpFolders, name).has_value();
    }

    std::optional<std::pair<int64_t, int64_t>> size(const std::string& name) const override {
        const std::optional<standin::GraphicFile> file = standin::findGraphic(folder_, standin::state().rtpFolders, name);
        if (!file) return std::nullopt;
        standin::IndexedPng image;
        std::string error;
        if (!standin::readIndexedImage(file->path(), image, error)) return std::nullopt;
        return std::pair{int64_t(image.width), int64_t(image.height)};
    }

    std::string shown(const std::string& name) const override { return standin::localName(name); }
    std::string searched() const override { return standin::searchedFolders(folder_, standin::state().rtpFolders); }
    std::string rtpHint() const override { return standin::rtpHint(); }

private:
    std::string folder_;
};

}  // namespace

std::shared_ptr<const GraphicFiles> folderFiles(const std::filesystem::path& folder) {
    return std::make_shared<FolderFiles>(standin::textOf(folder));
}

}  // namespace lint
