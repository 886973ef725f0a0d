// Int1: the savings projection, one month count a pass. A computed month earns interest on the
// balance before its deposit, then takes the deposit; each month's balance goes into its slot
// through Loadmo, and each finished year is shown as a page by Printyr. The pass that finds
// the month past December computes nothing: it closes the year, pauses when asked to, raises
// the deposit and carries December's balance over as January's. The deposit totals and the
// ending balance close the run.
#include "app/modules.h"

namespace kestora {

void Int1(Runtime& rt)
{
    rt.store("w_count", 0);
    rt.store("w_quit", " ");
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

    rt.store("m_times", rt.var("m_years") * number(12, 5, 2));
    rt.store("m_initial", rt.var("m_amount"));
    rt.store("m_factor", (rt.var("m_annual_r") / number(12, 5, 2)) / number(100, 6, 2));

    // The starting month's slot holds the initial amount as it is: no deposit, no interest.
    rt.callModule("Loadmo");
    // A December start has nothing left to compute in its year: its page is shown at once,
    // and the loop begins with January of the next year, without a year-change pass.
    if (rt.var("m_month") == 12) {
        rt.callModule("Printyr");
        rt.store("m_month", 0);
        rt.store("m_year", rt.var("m_year") + 1);
    }

    while (rt.var("w_count") < rt.var("m_times")) {
        rt.erase(24, 1);
        rt.say(24, 20, "Now calculating interest for - ");
        rt.say(24, 51, rt.var("m_year"), "9999");
        rt.store("w_count", rt.var("w_count") + 1);
        rt.store("m_month", rt.var("m_month") + 1);
        if (rt.var("m_month") < 13) {
            rt.store("m_earn", ROUND(rt.var("m_amount") * rt.var("m_factor"), 2));
            rt.store("m_amount", ROUND((rt.var("m_amount") + rt.var("m_deposit")) + rt.var("m_earn"), 2));
            rt.store("m_dtotal", ROUND(rt.var("m_dtotal") + rt.var("m_deposit"), 2));
            rt.callModule("Loadmo");
        }
        // The year change uses a count of its own and computes nothing: January of the new
        // year keeps December's balance.
        if (rt.var("m_month") > 12) {
            rt.callModule("Printyr");
            if (rt.var("w_pause") == "Y") {
                rt.say(24, 1, "Press any key to continue or [Q] to quit .. ");
                rt.get(24, 45, "w_quit", "!");
                rt.editFields();
                if (rt.var("w_quit") == "Q") return;
            }
            if (rt.var("m_increase") != 0) {
                rt.store("m_deposit", rt.var("m_deposit") * ((rt.var("m_increase") / 100) + 1));
                rt.store("m_deposit", ROUND(rt.var("m_deposit"), 2));
            }
            rt.store("m_month", number(1, 2, 0));
            rt.store("m_year", rt.var("m_year") + 1);
            rt.callModule("Loadmo");
        }
        rt.pollKeyboard();
    }

    if (rt.var("m_month") < 13) rt.callModule("Printyr");
    rt.store("m_grand", rt.var("m_initial") + rt.var("m_dtotal"));

    rt.erase(24, 1);
    rt.setColor("B");
    rt.say(19, 1, "Initial Deposit . ");
    rt.say(20, 1, "Deposit Total ... ");
    rt.say(21, 18, "================");
    rt.say(22, 1, "Total Deposit ... ");
    rt.setColor("W");
    rt.say(19, 18, rt.var("m_initial"), "9,999,999,999.99");
    rt.say(20, 18, rt.var("m_dtotal"), "9,999,999,999.99");
    rt.say(22, 18, rt.var("m_grand"), "9,999,999,999.99");
    rt.setColor("B");
    rt.say(22, 37, "Ending Account Balance .. ");
    rt.setColor("W");
    rt.say(22, 63, rt.var("m_amount"), "99,999,999,999.99");

    if (rt.var("w_print") == "Y") {
        rt.selectDevice(OutputDevice::Printer);
        rt.say(2, 1, "Initial Deposit . ");
        rt.say(2, 18, rt.var("m_initial"), "9,999,999,999.99");
        rt.say(3, 1, "Deposit Total ... ");
        rt.say(3, 18, rt.var("m_dtotal"), "9,999,999,999.99");
        rt.say(4, 18, "================");
        rt.say(5, 1, "Total Deposit ... ");
        rt.say(5, 18, rt.var("m_grand"), "9,999,999,999.99");
        rt.say(5, 37, "Ending Account Balance .. ");
        rt.say(5, 63, rt.var("m_amount"), "99,999,999,999.99");
        rt.eject();
        rt.selectDevice(OutputDevice::Screen);
    }

    rt.sayThenGet(24, 1, "Press any key to return to menu .. ", "w_wait");
    rt.editFields();
}

}  // namespace kestora
