#pragma once
// A small frame for the test plug-ins: a plug-in is a class with the calls it
// answers; the frame fills the effect record and routes the record's calls to
// it. Each plug-in library defines VSTPluginMain with MakeEffect<ItsClass>.
//
// The libraries also export a few calls of their own (prefix mvrtest_) through
// which the tests read what a plug-in received and set how it behaves.

#include <cstdint>
#include <cstring>

#include "platform/vst/VstAbi.h"

#define MVRTEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace mvr::testplugin {

using namespace mvr::vst;

class TestPlugin {
public:
    virtual ~TestPlugin() = default;
    virtual std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt) {
        return 0;
    }
    virtual void Process(float** inputs, float** outputs, std::int32_t frames) {}
    virtual void SetParameter(std::int32_t index, float value) {}
    virtual float GetParameter(std::int32_t index) { return 0.0f; }

    AEffect effect{};
    HostCallback host = nullptr;
};

inline TestPlugin* Of(AEffect* e) { return static_cast<TestPlugin*>(e->object); }

inline std::intptr_t DispatchGlue(AEffect* e, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                  float opt) {
    TestPlugin* p = Of(e);
    if (opcode == effClose) {
        delete p;
        return 1;
    }
    return p->Dispatch(opcode, index, value, ptr, opt);
}

inline void ProcessGlue(AEffect* e, float** inputs, float** outputs, std::int32_t frames) {
    Of(e)->Process(inputs, outputs, frames);
}
inline void SetParameterGlue(AEffect* e, std::int32_t index, float value) { Of(e)->SetParameter(index, value); }
inline float GetParameterGlue(AEffect* e, std::int32_t index) { return Of(e)->GetParameter(index); }

// Makes the plug-in and fills its record; the class's constructor sets the
// counts and flags in `effect` afterwards.
template <class P>
AEffect* MakeEffect(HostCallback host) {
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    auto* p = new P();
    p->host = host;
    AEffect& e = p->effect;
    e.magic = kEffectMagic;
    e.dispatcher = &DispatchGlue;
    e.setParameter = &SetParameterGlue;
    e.getParameter = &GetParameterGlue;
    e.processReplacing = &ProcessGlue;
    e.object = p;
    e.flags |= effFlagsCanReplacing;
    p->Configure();
    return &e;
}

inline void CopyText(void* to, const char* text, std::size_t size) {
    std::strncpy(static_cast<char*>(to), text, size - 1);
    static_cast<char*>(to)[size - 1] = '\0';
}

}  // namespace mvr::testplugin
