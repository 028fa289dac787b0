/*
 * Turns a style number from 0 to 4 into a new part box of the matching kind with Parent as its
 * parent; any other number gives a null pointer, which callers must check for.
 */
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/parts/mcCtrlBassV2.h"
#include "ui/musiccreator/parts/mcCtrlDrumsV2.h"
#include "ui/musiccreator/parts/mcCtrlGuitarCleanV2.h"
#include "ui/musiccreator/parts/mcCtrlGuitarDistV2.h"
#include "ui/musiccreator/parts/mcCtrlPianoV2.h"

namespace mvr {

PartBoxWidget* MakePartBox(std::int32_t StyleN, QWidget* Parent) {
    switch (StyleN) {
        case 0: return new mcCtrlDrumsV2(Parent);
        case 1: return new mcCtrlGuitarCleanV2(Parent);
        case 2: return new mcCtrlGuitarDistV2(Parent);
        case 3: return new mcCtrlBassV2(Parent);
        case 4: return new mcCtrlPianoV2(Parent);
        default: return nullptr;
    }
}

}  // namespace mvr
