// Form1, the procedure that draws the menu frame and its heading.
#include "app/modules.h"

namespace kestora {

void Form1(Runtime& rt)
{
    rt.clearScreen();
    rt.setColor("B+");
    rt.drawBox(1, 0, 4, 79, BoxStyle::Double);
    rt.drawBox(4, 0, 23, 79, BoxStyle::Double);
    rt.say(4, 0, Runtime::charFromCode(186));
    rt.say(4, 79, Runtime::charFromCode(186));
    rt.setColor("B+");
    rt.say(2, 25, "V A R N O K   S O F T W A R E");
    rt.setColor("W");
    rt.say(3, 27, "KESTORA");
    rt.setColor("W");
}

}  // namespace kestora
