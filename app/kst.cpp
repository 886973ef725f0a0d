// KST, the main module: the settings every screen relies on, the title sequence, then the
// main menu until selection 0.
#include "app/modules.h"

namespace kestora {

// Sets the runtime up before anything is drawn, then lets w_select steer each pass of the loop. A
// calculator returns here and the menu is drawn again, while 0 leaves through the farewell screen.
void KST(Runtime& rt)
{
    rt.setFlag(BEEP, false);
    rt.setFlag(ESC_BREAK, false);
    rt.setFieldMarks("[]");
    rt.setFlag(FIELD_MARKS, true);
    rt.setFlag(FIELD_HIGHLIGHT, false);
    // Form1 is listed in the PROC library, not in the module table, so this comes before the first
    // menu.
    rt.activateLibrary("Proc");
    rt.callModule("Logo");
    rt.setColor("W");
    rt.callModule("Msg1");
    for (;;) {
        rt.callModule("Form1");
        rt.say(8, 25, "0. EXIT");
        rt.say(9, 25, "1. IRA/Savings Projections");
        rt.say(10, 25, "2. Calculate Loan Payments");
        rt.say(11, 25, "3. Loan Amortizations");
        // Stored anew on each pass, so the previous choice does not carry over.
        rt.store("w_select", 0);
        rt.say(18, 25, "Enter Selection: ");
        rt.get(18, 42, "w_select", "9", 0, 7);
        rt.editFields();
        // A number above 3 matches no branch and brings the menu back.
        if (rt.var("w_select") == 0) {
            rt.callModule("msg2");
            rt.releaseAll();
            rt.setColor();
            return;
        } else if (rt.var("w_select") == 1) {
            rt.callModule("Int");
        } else if (rt.var("w_select") == 2) {
            rt.callModule("Loan");
        } else if (rt.var("w_select") == 3) {
            rt.callModule("Amort");
        }
        rt.pollKeyboard();
        rt.pollKeyboard();
    }
}

}  // namespace kestora
