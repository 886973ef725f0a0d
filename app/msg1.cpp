// Msg1, the introduction screen shown before the first menu.
#include "app/modules.h"

namespace kestora {

// Writes its page starting in the colour the caller left, which is W when KST calls it. The wait
// at the end holds the page, as Form1 clears the screen next.
void Msg1(Runtime& rt)
{
    rt.clearScreen();
    rt.say(1, 50, "Developed by Varnok");
    rt.say(2, 55, "Revised March 1987");
    rt.say(5, 10, "The following software was developed to help people");
    rt.say(6, 10, "make better decisions involving financial matters. ");
    rt.say(7, 10, "If you have any questions, you may contact me at the");
    rt.say(8, 10, "following address:");
    rt.setColor("B+");
    rt.say(11, 20, "VARNOK SOFTWARE");
    // Back to W, or the address below would be in B+ too.
    rt.setColor("W");
    rt.say(13, 20, "Varnok, CSP");
    rt.say(14, 20, "77 Quillan");
    rt.say(15, 20, "Brevant, Kaldor  00000");
    rt.say(17, 20, "Phone: (000) 000-0000");
    rt.erase(23, 1);
    rt.waitForKey();
}

}  // namespace kestora
