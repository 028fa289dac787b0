// The XML element reader on arbitrary text: the first line names the element,
// the rest is the document. It must never read out of bounds, and an element it
// finds is a stretch of the stored text (no line breaks in it).

#include <cstdint>
#include <string>

#include "base/UTIL_XMLRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto nl = input.find('\n');
    const std::string element = nl == std::string::npos ? input : input.substr(0, nl);
    const std::string doc = nl == std::string::npos ? std::string() : input.substr(nl + 1);
    for (int mode = 0; mode < 4; ++mode) {
        mvr::UTIL_XMLRead xml;
        xml.SetHasMasterTag((mode & 1) != 0);
        xml.ReadElementType = (mode & 2) != 0;
        xml.SetXMLString(doc);
        mvr::UTIL_XMLRead::XMLValue v = std::string("default");
        const bool found = xml.ReadElement(element, v, std::string("default"), false);
        if (const auto* s = std::get_if<std::string>(&v)) {
            if (s->find('\r') != std::string::npos || s->find('\n') != std::string::npos) __builtin_trap();
            if (!found && *s != "default") __builtin_trap();
        } else if (!found) {
            __builtin_trap();  // a typed value comes only from a found element
        }
        (void)xml.MasterTag();
    }
    return 0;
}
