/*
 * Keeps two flags between ticks, each ending a tick equal to its mouse button, so a held H clicks
 * whenever the right button was up the tick before.
 */
#include "program/MouseStatusLogic.h"

namespace mvr {

MouseStatusLogic::Tick MouseStatusLogic::Step(bool hDown, bool leftDown, bool rightDown) {
    Tick t;
    if (hDown && !RightShown) {
        RightShown = true;
        t.Click = true;
    } else if (!hDown && RightShown) {
        RightShown = false;
    }
    if (leftDown && !LeftShown) LeftShown = true;
    else if (!leftDown && LeftShown) LeftShown = false;
    if (rightDown && !RightShown) RightShown = true;
    else if (!rightDown && RightShown) RightShown = false;
    return t;
}

}  // namespace mvr
