/*
 * Holds the single shared set of host pointers, null until installed.
 */
#include "vst/ChannelFxChains.h"

namespace mvr {

ChannelFxServices& ChannelFxHooks() {
    static ChannelFxServices services;
    return services;
}

}  // namespace mvr
