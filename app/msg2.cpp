// Msg2, the farewell screen shown when the user leaves the menu.
#include "app/modules.h"

namespace kestora {

// Fills the screen with the closing text and waits for a key. Control then goes back to KST, which
// releases the variables, resets the colour and ends.
void Msg2(Runtime& rt)
{
    rt.clearScreen();
    rt.say(1, 50, "Developed by Varnok");
    rt.say(2, 55, "Revised March 1987");
    rt.say(5, 10, "I hoped this software package has been helpful in");
    rt.say(6, 10, "making better financial decisions.");
    rt.say(8, 10, "A donation of $25.00 would be appreciated for its use.");
    rt.setColor("B+");
    rt.say(11, 20, "VARNOK SOFTWARE");
    // Limits B+ to the heading above.
    rt.setColor("W");
    rt.say(13, 20, "Varnok, CSP");
    rt.say(14, 20, "77 Quillan");
    rt.say(15, 20, "Brevant, Kaldor  00000");
    rt.say(17, 20, "Phone: (000) 000-0000");
    rt.erase(23, 1);
    rt.waitForKey();
}

}  // namespace kestora
