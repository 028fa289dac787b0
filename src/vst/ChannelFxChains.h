#pragma once
// What the channel properties' plug-in page asks of the plug-in host: a
// channel's effect chain (its output's chain for a MIDI channel, its own for an
// audio channel), the loaded effects by key, the VST list's entries, and the
// plug-in windows (the loaded instruments are VSTInstrumentServices'). The host and its windows install
// themselves here; until they do, a channel has no chain and nothing opens.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mvr {

// One effect of a chain as the list shows it.
struct ChainEffect {
    std::string Key;   // the loaded effect's unique key
    std::string Name;
    bool Bypass = false;
    bool Faulted = false;  // it stopped working: bypassed whatever Bypass says
};

class ChannelFxChainHost {
public:
    virtual ~ChannelFxChainHost() = default;
    // The channel's chain in chain order; nullopt when the channel has none.
    virtual std::optional<std::vector<ChainEffect>> GetChannelFxChain(std::int32_t ChannelID) = 0;
    // Loads VST list entry ListIndex as an effect at the end of the channel's
    // chain; returns the new effect's key ("" when nothing was loaded).
    virtual std::string AddVST(std::int32_t ChannelID, std::int32_t ListIndex) = 0;
    // Each true when the chain changed (false: no such effect, or at the chain's end).
    virtual bool RemoveVST(std::int32_t ChannelID, const std::string& Key) = 0;
    // Swap the effect with its predecessor (successor); nothing at the chain's end.
    virtual bool MoveFX_Up(std::int32_t ChannelID, const std::string& Key) = 0;
    virtual bool MoveFX_Down(std::int32_t ChannelID, const std::string& Key) = 0;
    // The loaded effect under Key; false when none is loaded under it.
    virtual bool SetBypass(const std::string& Key, bool Bypass) = 0;
    // The VST list's entry: its known-problem flag and its display name.
    virtual bool KnownProblem(std::int32_t ListIndex) = 0;
    virtual std::string GetVSTDisplayName(std::int32_t ListIndex) = 0;
};

class PluginWindowHost {
public:
    virtual ~PluginWindowHost() = default;
    // Shows the editor or parameter window of the loaded effect under Key in front.
    virtual void ShowWindow(const std::string& Key) = 0;
};

struct ChannelFxServices {
    ChannelFxChainHost* Chains = nullptr;    // not owned
    PluginWindowHost* Windows = nullptr;     // not owned
};
ChannelFxServices& ChannelFxHooks();

}  // namespace mvr
