// Amortprt: one payment of the amortization schedule. It heads a new screen page (January,
// and July as well when bi-monthly) and a new printed page (January), writes the payment's
// line, closes a year with its totals and the optional pause, and moves the date on to the
// next payment.
#include "app/modules.h"

namespace kestora {

// Shows the payment that Amort1 has just worked out and then steps the date, so it must be called
// once per payment, after the totals are updated and while m_amount still holds the balance before
// the payment. Between calls its state lives in runtime variables: the next free row of screen and
// printer, the half of the month in m_bi_pay, and w_first_sw, which is blank until the first
// heading is done.
void Amortprt(Runtime& rt)
{
    // Each screen page has room for twelve lines, rows 5 to 16, above the totals in row 18. Twelve
    // monthly payments fit, but 24 bi-monthly ones would run through the totals, hence the second
    // page in July. The m_bi_pay test keeps the second payment of January or July from clearing
    // the page again.
    if (either(either(rt.var("w_first_sw") == " ", both(rt.var("m_month") == 1, rt.var("m_mo_bi") == "M")),
               either(both(both(rt.var("m_month") == 1, rt.var("m_mo_bi") == "B"), rt.var("m_bi_pay") == 1),
                      both(both(rt.var("m_month") == 7, rt.var("m_mo_bi") == "B"), rt.var("m_bi_pay") == 1)))) {
        rt.clearScreen();
        rt.say(1, 21, "L O A N   A M O R T I Z A T I O N");
        rt.setColor("B+");
        rt.say(2, 1, "                   OLD");
        rt.say(2, 36, "ADDITIONAL INTEREST   APPLIED       NEW");
        rt.say(3, 1, "MONTH YEAR       BALANCE   PAYMENT   PAYMENT");
        rt.say(3, 49, "PAID      PRIN.      BALANCE");
        rt.setColor("W");
        // When printing, the switch has to stay blank here, because the printer part below makes
        // the same first-payment test and sets it there. Otherwise a schedule starting in March
        // would print without a heading, from row 0.
        if (rt.var("w_print") != "Y") rt.store("w_first_sw", "X");
        rt.store("m_line", number(5, 2, 0));
    }

    rt.say(rt.var("m_line"), 3, rt.var("m_month"), "99");
    rt.say(rt.var("m_line"), 7, rt.var("m_year"), "9999");
    rt.say(rt.var("m_line"), 12, rt.var("m_amount"), "99,999,999.99");
    rt.say(rt.var("m_line"), 26, rt.var("m_payment"), "99,999.99");
    rt.say(rt.var("m_line"), 36, rt.var("m_addition"), "99,999.99");
    rt.say(rt.var("m_line"), 46, rt.var("m_interest"), "9,999.99");
    rt.say(rt.var("m_line"), 55, rt.var("m_princip"), "99,999.99");
    rt.say(rt.var("m_line"), 65, rt.var("m_new_bal"), "99,999,999.99");

    if (rt.var("w_print") == "Y") {
        rt.selectDevice(OutputDevice::Printer);
        // July needs no new heading on paper: 24 bi-monthly lines fill rows 6 to 29, still above
        // the totals in row 32.
        if (either(either(rt.var("w_first_sw") == " ", both(rt.var("m_month") == 1, rt.var("m_mo_bi") == "M")),
                   both(both(rt.var("m_month") == 1, rt.var("m_mo_bi") == "B"), rt.var("m_bi_pay") == 1))) {
            rt.say(1, 21, "L O A N   A M O R T I Z A T I O N");
            rt.say(3, 1, "                   OLD");
            rt.say(3, 36, "ADDITIONAL INTEREST   APPLIED       NEW");
            rt.say(4, 1, "MONTH YEAR       BALANCE   PAYMENT   PAYMENT");
            rt.say(4, 49, "PAID      PRIN.      BALANCE");
            rt.store("w_first_sw", "X");
            rt.store("m_line_p", number(6, 2, 0));
        }
        rt.say(rt.var("m_line_p"), 3, rt.var("m_month"), "99");
        rt.say(rt.var("m_line_p"), 7, rt.var("m_year"), "9999");
        rt.say(rt.var("m_line_p"), 12, rt.var("m_amount"), "99,999,999.99");
        rt.say(rt.var("m_line_p"), 26, rt.var("m_payment"), "99,999.99");
        rt.say(rt.var("m_line_p"), 36, rt.var("m_addition"), "99,999.99");
        rt.say(rt.var("m_line_p"), 46, rt.var("m_interest"), "9,999.99");
        rt.say(rt.var("m_line_p"), 55, rt.var("m_princip"), "99,999.99");
        rt.say(rt.var("m_line_p"), 65, rt.var("m_new_bal"), "99,999,999.99");
        rt.store("m_line_p", rt.var("m_line_p") + 1);
        rt.selectDevice(OutputDevice::Screen);
    }

    // Amort1 sets m_bi_pay to 2 for monthly loans and it stays there, so this one test finds the
    // single December payment as well as the second of two. It must run before the date moves on.
    if (both(rt.var("m_month") == 12, rt.var("m_bi_pay") == 2)) {
        rt.say(18, 5, "Total paid this year ................. ");
        rt.say(18, 40, rt.var("m_paytotal"), "99,999,999.99");
        rt.say(19, 5, "Total interest paid this year ........ ");
        rt.say(19, 40, rt.var("m_inttotal"), "99,999,999.99");
        rt.say(21, 5, "Total paid on loan to date ........... ");
        rt.say(21, 40, rt.var("m_paygrand"), "99,999,999.99");
        rt.say(22, 5, "Total interest paid to date .......... ");
        rt.say(22, 40, rt.var("m_intgrand"), "99,999,999.99");
        if (rt.var("w_print") == "Y") {
            rt.selectDevice(OutputDevice::Printer);
            rt.say(32, 5, "Total paid this year ................. ");
            rt.say(32, 40, rt.var("m_paytotal"), "99,999,999.99");
            rt.say(33, 5, "Total interest paid this year ........ ");
            rt.say(33, 40, rt.var("m_inttotal"), "99,999,999.99");
            rt.say(35, 5, "Total paid on loan to date ........... ");
            rt.say(35, 40, rt.var("m_paygrand"), "99,999,999.99");
            rt.say(36, 5, "Total interest paid to date .......... ");
            rt.say(36, 40, rt.var("m_intgrand"), "99,999,999.99");
            rt.eject();
            rt.selectDevice(OutputDevice::Screen);
        }
        // Only the yearly totals restart, and only after both screen and printer have shown them.
        rt.store("m_paytotal", number(0, 4, 2));
        rt.store("m_inttotal", number(0, 4, 2));
        if (both(rt.var("m_amount") != 0, rt.var("w_pause") == "Y")) {
            rt.say(24, 1, "Press any key to continue or [Q] to quit .. ");
            // Q takes effect later: the date below still moves on, and Amort1 returns at the start
            // of its next pass. Without the pause, January's heading would clear the totals at
            // once.
            rt.get(24, 45, "w_quit", "!");
            rt.editFields();
        }
    }

    rt.store("m_line", rt.var("m_line") + 1);

    // Bi-monthly, the first March payment only turns m_bi_pay from 1 to 2; the second turns it
    // back to 1 and moves on to April.
    if (rt.var("m_mo_bi") == "B") {
        if (rt.var("m_bi_pay") == 1) {
            rt.store("m_bi_pay", 2);
        } else {
            rt.store("m_bi_pay", 1);
            rt.store("m_month", rt.var("m_month") + 1);
        }
    } else {
        rt.store("m_month", rt.var("m_month") + 1);
    }
    if (rt.var("m_month") == 13) {
        rt.store("m_month", number(1, 2, 0));
        rt.store("m_year", rt.var("m_year") + 1);
    }
}

}  // namespace kestora
