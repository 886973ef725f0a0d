// Printyr: one year of the savings projection as a page of month-end balances, on the screen
// and, when printing, on a sheet of its own; then the month slots are emptied for the next
// year. A slot holding 0 has no balance recorded and its month is left out.
#include "app/modules.h"

namespace kestora {

// Works wholly through the runtime's named variables: the caller sets m_year, w_print and the
// twelve month slots first, and finds the month slots at 0 afterwards, while m_year and w_print
// are only read. The screen page comes first, the printed sheet second and the clearing last,
// because both pages read the same slots.
void Printyr(Runtime& rt)
{
    // A month left out is simply not drawn, so without this a line from the page shown before
    // could remain in its place.
    rt.clearScreen();
    rt.setColor("B+");
    rt.say(2, 20, "MONTHLY ACCOUNT BALANCES FOR - ");
    rt.setColor("W");
    // The heading starts at column 20 and is 31 characters long with its trailing blank, so the
    // year follows directly at column 51.
    rt.say(2, 51, rt.var("m_year"), "9999");
    // Each half year takes every second row from 6 to 16: March, the third month, is on row 6 + 2
    // * 2 = 10. An omitted month leaves its row blank and the others do not move up. The test is
    // for any nonzero value, so a negative balance is shown too.
    if (rt.var("m_jan") != 0) {
        rt.say(6, 1, "January ..... ");
        // The label fills columns 1 to 14 and the 14-character template starts at 15, which leaves
        // the right half, from column 40, free.
        rt.say(6, 15, rt.var("m_jan"), "999,999,999.99");
    }
    if (rt.var("m_feb") != 0) {
        rt.say(8, 1, "February .... ");
        rt.say(8, 15, rt.var("m_feb"), "999,999,999.99");
    }
    if (rt.var("m_mar") != 0) {
        rt.say(10, 1, "March ....... ");
        rt.say(10, 15, rt.var("m_mar"), "999,999,999.99");
    }
    if (rt.var("m_apr") != 0) {
        rt.say(12, 1, "April ....... ");
        rt.say(12, 15, rt.var("m_apr"), "999,999,999.99");
    }
    if (rt.var("m_may") != 0) {
        rt.say(14, 1, "May ......... ");
        rt.say(14, 15, rt.var("m_may"), "999,999,999.99");
    }
    if (rt.var("m_jun") != 0) {
        rt.say(16, 1, "June ........ ");
        rt.say(16, 15, rt.var("m_jun"), "999,999,999.99");
    }
    if (rt.var("m_jul") != 0) {
        // The second half year starts again at row 6, beside January.
        rt.say(6, 40, "July ........ ");
        rt.say(6, 55, rt.var("m_jul"), "999,999,999.99");
    }
    if (rt.var("m_aug") != 0) {
        rt.say(8, 40, "August ...... ");
        rt.say(8, 55, rt.var("m_aug"), "999,999,999.99");
    }
    if (rt.var("m_sep") != 0) {
        rt.say(10, 40, "September ... ");
        rt.say(10, 55, rt.var("m_sep"), "999,999,999.99");
    }
    if (rt.var("m_oct") != 0) {
        rt.say(12, 40, "October ..... ");
        rt.say(12, 55, rt.var("m_oct"), "999,999,999.99");
    }
    if (rt.var("m_nov") != 0) {
        rt.say(14, 40, "November .... ");
        rt.say(14, 55, rt.var("m_nov"), "999,999,999.99");
    }
    if (rt.var("m_dec") != 0) {
        rt.say(16, 40, "December .... ");
        rt.say(16, 55, rt.var("m_dec"), "999,999,999.99");
    }

    // With any other value the printer is never selected, but the slots are still cleared below.
    if (rt.var("w_print") == "Y") {
        rt.selectDevice(OutputDevice::Printer);
        rt.say(2, 1, "MONTHLY ACCOUNT BALANCES FOR - ");
        // The year goes out in its own width: four digits as typed, wider once it has been
        // advanced.
        rt.say(2, 32, rt.var("m_year"));
        // Row by row, left month before right month: the print head only moves down a page.
        if (rt.var("m_jan") != 0) {
            rt.say(6, 1, "January ..... ");
            rt.say(6, 15, rt.var("m_jan"), "999,999,999.99");
        }
        if (rt.var("m_jul") != 0) {
            rt.say(6, 40, "July ........ ");
            rt.say(6, 55, rt.var("m_jul"), "999,999,999.99");
        }
        if (rt.var("m_feb") != 0) {
            rt.say(8, 1, "February .... ");
            rt.say(8, 15, rt.var("m_feb"), "999,999,999.99");
        }
        if (rt.var("m_aug") != 0) {
            rt.say(8, 40, "August ...... ");
            rt.say(8, 55, rt.var("m_aug"), "999,999,999.99");
        }
        if (rt.var("m_mar") != 0) {
            rt.say(10, 1, "March ....... ");
            rt.say(10, 15, rt.var("m_mar"), "999,999,999.99");
        }
        if (rt.var("m_sep") != 0) {
            rt.say(10, 40, "September ... ");
            rt.say(10, 55, rt.var("m_sep"), "999,999,999.99");
        }
        if (rt.var("m_apr") != 0) {
            rt.say(12, 1, "April ....... ");
            rt.say(12, 15, rt.var("m_apr"), "999,999,999.99");
        }
        if (rt.var("m_oct") != 0) {
            rt.say(12, 40, "October ..... ");
            rt.say(12, 55, rt.var("m_oct"), "999,999,999.99");
        }
        if (rt.var("m_may") != 0) {
            rt.say(14, 1, "May ......... ");
            rt.say(14, 15, rt.var("m_may"), "999,999,999.99");
        }
        if (rt.var("m_nov") != 0) {
            rt.say(14, 40, "November ... ");
            rt.say(14, 55, rt.var("m_nov"), "999,999,999.99");
        }
        if (rt.var("m_jun") != 0) {
            rt.say(16, 1, "June ....... ");
            rt.say(16, 15, rt.var("m_jun"), "999,999,999.99");
        }
        if (rt.var("m_dec") != 0) {
            rt.say(16, 40, "December ... ");
            rt.say(16, 55, rt.var("m_dec"), "999,999,999.99");
        }
        // Ends the sheet, so that the next year printed starts on a new one.
        rt.eject();
        // Output stays with the selected device, so the screen has to be chosen again before
        // anything else is shown.
        rt.selectDevice(OutputDevice::Screen);
    }

    // Runs whether or not a sheet was printed. A slot that the next year does not fill would
    // otherwise show this year's balance under the new heading.
    rt.store("m_jan", number(0, 4, 2));
    rt.store("m_feb", number(0, 4, 2));
    rt.store("m_mar", number(0, 4, 2));
    rt.store("m_apr", number(0, 4, 2));
    rt.store("m_may", number(0, 4, 2));
    rt.store("m_jun", number(0, 4, 2));
    rt.store("m_jul", number(0, 4, 2));
    rt.store("m_aug", number(0, 4, 2));
    rt.store("m_sep", number(0, 4, 2));
    rt.store("m_oct", number(0, 4, 2));
    rt.store("m_nov", number(0, 4, 2));
    rt.store("m_dec", number(0, 4, 2));
}

}  // namespace kestora
