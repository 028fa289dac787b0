#include "ui/support/MCPartBox.h"

namespace mvr {

MCPartBoxFactory& MCPartBoxes() {
    static MCPartBoxFactory factory;
    return factory;
}

}  // namespace mvr
