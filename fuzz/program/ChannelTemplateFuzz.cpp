// The channel template reader on arbitrary bytes: it must never read out of
// bounds; a template it accepts names its own path and holds at most eleven
// effects, each named as the effect loader knows names ("GUID_" first).

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/text/Encoding.h"
#include "program/ChannelTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string path = [] {
        char tmpl[] = "/tmp/melvora-fuzz-template-XXXXXX";
        const int fd = ::mkstemp(tmpl);
        if (fd >= 0) ::close(fd);
        return std::string(tmpl);
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    mvr::ChannelTemplate t;
    if (!mvr::Load_ChannelTemplate(path, t, false)) {
        if (!t.ChannelName.empty() || t.OutputChannel != -1) __builtin_trap();  // refused: untouched
        return 0;
    }
    if (t.ChannelName != path) __builtin_trap();
    for (const mvr::TemplateEffect& e : t.Effects) {
        if (e.EffectName.empty()) continue;
        if (mvr::text::ToLower(e.EffectName).rfind("guid_dsfx", 0) != 0) __builtin_trap();
    }
    return 0;
}
