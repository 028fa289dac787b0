#include "model/EventRecords.h"

#include <algorithm>

#include "base/NoteNames.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::string QChordData::NameText() const {
    return text::FromStoredText(std::string_view(Name.data(), Name.size()));
}

void QChordData::SetNameText(const std::string& utf8) {
    const std::string bytes = text::ToFixedStoredText(utf8, Name.size());
    std::copy(bytes.begin(), bytes.end(), Name.begin());
}

void QChordData::RenameRoot(std::int32_t r, std::int32_t OldRoot) {
    // The stored bytes themselves: note names are plain ASCII, and the rest of
    // the name is kept byte for byte.
    std::string name(Name.data(), Name.size());
    if (!RenameChordRoot(name, r, OldRoot)) return;
    name.resize(Name.size(), ' ');
    std::copy(name.begin(), name.end(), Name.begin());
}

}  // namespace mvr
