/*
 * Holds the one hook table that EditorSendMsg reads, built on first use.
 */
#include "editors/EditorServices.h"

namespace mvr {

EditorServices& EditorHooks() {
    static EditorServices services;
    return services;
}

}  // namespace mvr
