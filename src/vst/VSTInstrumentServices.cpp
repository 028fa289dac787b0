/*
 * Holds the shared hooks, whose pointers stay null until installed.
 */
#include "vst/VSTInstrumentServices.h"

namespace mvr {

VSTInstrumentServices& VSTInstrumentHooks() {
    static VSTInstrumentServices services;
    return services;
}

}  // namespace mvr
