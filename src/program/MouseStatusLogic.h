#pragma once
// What the mouse-status window decides on each tick of its timer: which frames
// it shows and when it sends a left click, from the H key and the two mouse
// buttons held now. Holding H (without the right button) fires a click on every
// tick: the right button's check that follows clears the flag the H check set.

namespace mvr {

class MouseStatusLogic {
public:
    bool LeftShown = false;   // the frame around "L"
    bool RightShown = false;  // the frame around "R"

    struct Tick {
        bool Click = false;
    };
    Tick Step(bool hDown, bool leftDown, bool rightDown);
};

}  // namespace mvr
