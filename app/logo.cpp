// Logo, the title screen: nine nested frames with the maker's name written across them.
#include "app/modules.h"

namespace kestora {

// Draws from the outside in, each frame one cell inside the last, from rows 2 to 21 down to rows
// 10 to 13, with W and B+ taking turns. The text comes after the frames because it crosses their
// right-hand sides.
void Logo(Runtime& rt)
{
    rt.clearScreen();
    rt.setColor("W");
    rt.drawBox(2, 3, 21, 28, BoxStyle::Single);
    rt.setColor("B+");
    rt.drawBox(3, 4, 20, 27, BoxStyle::Single);
    rt.setColor("W");
    rt.drawBox(4, 5, 19, 26, BoxStyle::Single);
    rt.setColor("B+");
    rt.drawBox(5, 6, 18, 25, BoxStyle::Single);
    rt.setColor("W");
    rt.drawBox(6, 7, 17, 24, BoxStyle::Single);
    rt.setColor("B+");
    rt.drawBox(7, 8, 16, 23, BoxStyle::Single);
    rt.setColor("W");
    rt.drawBox(8, 9, 15, 22, BoxStyle::Single);
    rt.setColor("B+");
    rt.drawBox(9, 10, 14, 21, BoxStyle::Single);
    rt.setColor("W");
    rt.drawBox(10, 11, 13, 20, BoxStyle::Single);
    rt.setColor("B+");
    // Eight leading blanks put the first letter at column 27, over the side of the second frame.
    rt.say(11, 19, "        V A R N O K   S O F T W A R E");
    rt.setColor("W");
    rt.say(12, 19, "      by Varnok, CSP - 03/22/87");
    rt.say(19, 50, "KESTORA");
    rt.erase(23, 1);
    rt.waitForKey();
}

}  // namespace kestora
