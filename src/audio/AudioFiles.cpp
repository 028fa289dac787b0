#include "audio/AudioFiles.h"

#include "base/Settings.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::int32_t AudioFilesCreated = 0;

std::string AudioClipPath(std::int32_t ProjectID, std::int32_t ClipN, std::string_view Extension) {
    return fs::Join(Projects_AudioPath, std::to_string(ProjectID) + "-" + std::to_string(ClipN) + std::string(Extension));
}

std::vector<AudioClipFile> ListAudioClipFiles(std::int32_t ProjectID, std::string_view Extension) {
    std::vector<AudioClipFile> files;
    const std::string prefix = std::to_string(ProjectID) + "-";
    for (const fs::FolderEntry& e : fs::ListFolder(Projects_AudioPath)) {
        if (e.isFolder || e.name.size() < prefix.size() + Extension.size()) continue;
        if (e.name.compare(0, prefix.size(), prefix) != 0) continue;
        if (text::ToLower(e.name.substr(e.name.size() - Extension.size())) != text::ToLower(Extension)) continue;
        AudioClipFile f{e.path, std::nullopt};
        const std::string number = e.name.substr(prefix.size(), e.name.size() - prefix.size() - Extension.size());
        std::int32_t k = 0;
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos && ParseLong(number, k))
            f.ClipN = k;
        files.push_back(std::move(f));
    }
    return files;
}

}  // namespace mvr
