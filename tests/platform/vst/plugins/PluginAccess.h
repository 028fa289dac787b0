#pragma once
// The tests' way to the test plug-ins: their files, and the mvrtest_ calls each
// library exports (read from the library the host has already loaded).

#include <dlfcn.h>

#include <string>

#include "platform/vst/VstAbi.h"

namespace mvr::test {

// The file of a test plug-in: "mvr_sine", "mvr_sine_mono", "mvr_sine_quad",
// "mvr_chunk", "mvr_gain", "mvr_faulty", "mvr_editor", "mvr_params".
inline std::string TestPluginFile(const std::string& name) {
    return std::string(MELVORA_TEST_PLUGIN_DIR) + "/" + name + ".so";
}

// A call the plug-in library exports; nullptr when the library is not loaded or
// has no such call.
template <class Fn>
Fn* PluginCall(const std::string& name, const char* call) {
    void* lib = ::dlopen(TestPluginFile(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (lib == nullptr) return nullptr;
    auto* fn = reinterpret_cast<Fn*>(::dlsym(lib, call));
    ::dlclose(lib);  // drops only the count this look-up added
    return fn;
}

}  // namespace mvr::test
