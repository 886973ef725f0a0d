// Amort1: the amortization schedule, one payment a pass. Each payment's interest is taken on
// the balance before it and rounded to the cent, the principal and the new balance follow,
// the payment and the interest go into the year's and the loan's totals, and Amortprt shows
// the line. A year left unfinished by the last payment gets its totals here.
#include "app/modules.h"

namespace kestora {

namespace {
// The last year the schedule's "9999" year column can show.
constexpr int LastScheduleYear = 9999;
// The last month a schedule counts to. A starting month above 12 counts on without returning to
// 1, so such a schedule never reaches a new year; stopping here keeps it within about 10,000
// lines, 20,000 bi-monthly, which the printer's row count holds.
constexpr int LastScheduleMonth = 9999;
}  // namespace

void Amort1(Runtime& rt)
{
    rt.store("w_first_sw", " ");
    rt.store("w_quit", " ");
    rt.store("m_line", 0);
    rt.store("m_line_p", 0);
    if (rt.var("m_mo_bi") == "B") {
        rt.store("m_bi_pay", 1);
    } else {
        rt.store("m_bi_pay", 2);
    }

    if (rt.var("m_amount") == 0) {
        rt.clearScreen();
        rt.say(20, 5, "No loan amount was entered - amortization aborted.");
        rt.erase(23, 1);
        rt.waitForKey();
        return;
    }

    // A payment that does not even cover the first period's interest never pays the loan
    // off: the balance would grow or stand still for ever, so the schedule is refused.
    if (rt.var("m_mo_bi") == "B") {
        rt.store("m_interest", ((rt.var("m_amount") * rt.var("m_annual_r")) / 24) / 100);
    } else {
        rt.store("m_interest", ((rt.var("m_amount") * rt.var("m_annual_r")) / 12) / 100);
    }
    rt.store("m_interest", ROUND(rt.var("m_interest"), 2));
    if (!((rt.var("m_payment") + rt.var("m_addition")) > rt.var("m_interest"))) {
        rt.clearScreen();
        rt.say(20, 5, "Payment does not cover the interest - amortization aborted.");
        rt.erase(23, 1);
        rt.waitForKey();
        return;
    }

    while (rt.var("m_amount") > 0) {
        if (rt.var("w_quit") == "Q") return;
        // The schedule shows its year through "9999". A payment that only just covers the
        // interest can take longer than that to pay off, with no key to stop it when pauses
        // are off, so the schedule ends there and closes as after a last payment.
        if (rt.var("m_year") > LastScheduleYear) {
            rt.say(20, 5, "Schedule stopped: it would run past the year 9999.");
            break;
        }
        if (rt.var("m_month") > LastScheduleMonth) {
            rt.say(20, 5, "Schedule stopped: the month count would pass 9999.");
            break;
        }
        if (rt.var("m_mo_bi") == "B") {
            rt.store("m_interest", ((rt.var("m_amount") * rt.var("m_annual_r")) / 24) / 100);
        } else {
            rt.store("m_interest", ((rt.var("m_amount") * rt.var("m_annual_r")) / 12) / 100);
        }
        rt.store("m_interest", ROUND(rt.var("m_interest"), 2));
        // The additional payment counts towards what the last payment must cover: a balance
        // that the regular and the additional payment together pay off is paid off exactly,
        // never taken below zero.
        if ((rt.var("m_amount") + rt.var("m_interest")) < (rt.var("m_payment") + rt.var("m_addition"))) {
            rt.store("m_payment", rt.var("m_amount") + rt.var("m_interest"));
            rt.store("m_princip", rt.var("m_amount"));
            rt.store("m_new_bal", 0);
            rt.store("m_addition", 0);
        } else {
            rt.store("m_princip", ROUND((rt.var("m_payment") - rt.var("m_interest")) + rt.var("m_addition"), 2));
            rt.store("m_new_bal", ROUND(rt.var("m_amount") - rt.var("m_princip"), 2));
        }
        rt.store("m_paytotal", (rt.var("m_paytotal") + rt.var("m_payment")) + rt.var("m_addition"));
        rt.store("m_paygrand", (rt.var("m_paygrand") + rt.var("m_payment")) + rt.var("m_addition"));
        rt.store("m_inttotal", rt.var("m_inttotal") + rt.var("m_interest"));
        rt.store("m_intgrand", rt.var("m_intgrand") + rt.var("m_interest"));
        rt.callModule("Amortprt");
        rt.store("m_amount", rt.var("m_new_bal"));
        rt.pollKeyboard();
    }

    if (rt.var("m_month") != 1) {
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
    }

    rt.sayThenGet(24, 1, "Press any key to return to menu .. ", "w_wait");
    rt.editFields();
}

}  // namespace kestora
