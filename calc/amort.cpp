// Amort, menu choice 3: the loan amortization's data entry. It creates every variable of the
// run, reads the loan, the rate, the payment, the additional payment, the first payment's
// month and year and the frequency, asks the month again while it is not 1 to 12, asks
// whether to print and whether to pause at each year end, prints the inputs when asked to,
// and hands over to the schedule.
#include "app/modules.h"

namespace kestora {

// Amort and Amort1 share no arguments: every figure passes through named variables in the runtime,
// so a name changed here must change in Amort1 too. The stores give each variable a known start,
// seven fields are laid out and edited in one go, and loops then hold back answers the schedule
// cannot use. The amount and the payment are not checked here; Amort1 refuses a zero loan or a
// payment that does not exceed the first interest.
void Amort(Runtime& rt)
{
    rt.discardFields();
    // The blanks match none of the accepted letters, so an untouched answer is asked again.
    rt.store("w_wait", " ");
    rt.store("w_print", " ");
    rt.store("w_pause", " ");
    rt.store("m_amount", number(0, 5, 3));
    rt.store("m_annual_r", number(0, 5, 3));
    rt.store("m_payment", number(0, 5, 3));
    rt.store("m_addition", number(0, 5, 3));
    rt.store("m_month", 0);
    rt.store("m_year", 0);
    rt.store("m_mo_bi", " ");
    // Amort1 adds every payment and its interest to these four without zeroing them first, so they
    // must start at zero here.
    rt.store("m_paytotal", number(0, 4, 2));
    rt.store("m_inttotal", number(0, 4, 2));
    rt.store("m_paygrand", number(0, 4, 2));
    rt.store("m_intgrand", number(0, 4, 2));
    rt.store("m_interest", number(0, 5, 3));
    rt.store("m_princip", number(0, 5, 3));
    rt.store("m_new_bal", number(0, 5, 3));
    rt.clearScreen();

    rt.say(1, 1, "Welcome to the world of loan amorizations.  The ");
    rt.say(1, 49, "computer will calculate");
    rt.say(2, 1, "the loan amortization based on the following data:");
    rt.get(5, 4, "m_amount", "9,999,999.99");
    rt.say(5, 20, "LOAN AMOUNT.");
    rt.setColor("B+");
    rt.say(6, 22, "This is the total amount of the loan.");
    rt.setColor("W");
    rt.get(7, 10, "m_annual_r", "99.999");
    rt.say(7, 20, "INTEREST RATE.");
    rt.setColor("B+");
    rt.say(8, 22, "This is the annual interest rate for the loan.");
    rt.setColor("W");
    rt.get(9, 6, "m_payment", "999,999.99");
    rt.say(9, 20, "PAYMENT AMOUNT.");
    rt.setColor("B+");
    rt.say(10, 22, "This is the payment amount.  If you do not know what");
    rt.say(11, 22, "it is you may calculate using option 2 from the menu.");
    rt.setColor("W");
    rt.get(12, 7, "m_addition", "99,999.99");
    rt.say(12, 20, "ADDITIONAL PAYMENT.");
    rt.setColor("B+");
    rt.say(13, 22, "This is a optional amount to be paid above the actual");
    rt.say(14, 22, "payment amount each time to go against the principal.");
    rt.setColor("W");
    rt.get(15, 14, "m_month", "99", 1, 12);
    rt.say(15, 20, "STARTING MONTH.");
    rt.setColor("B+");
    rt.say(16, 22, "This is the month to start the amortization.");
    rt.setColor("W");
    rt.get(17, 12, "m_year", "9999");
    rt.say(17, 20, "STARTING YEAR.");
    rt.setColor("B+");
    rt.say(18, 22, "This is the year to start the amortization.");
    rt.setColor("W");
    rt.get(19, 15, "m_mo_bi", "!");
    rt.say(19, 20, "MONTHLY/BI-MONTHLY.");
    rt.setColor("B+");
    rt.say(20, 22, "Enter [M] for monthly payments or [B] for");
    rt.say(21, 22, "bi-monthly payments.");
    rt.setColor("W");
    rt.editFields();

    // The starting 0 fails this test as well, so a month has to be entered. A month above 12 must
    // not get through: Amort1 would count on from it without reaching a new year.
    while (rt.var("m_month") < 1 || rt.var("m_month") > 12) {
        rt.get(15, 14, "m_month", "99", 1, 12);
        rt.refuseRange();
        rt.editFields();
        rt.pollKeyboard();
    }

    // Amort1 takes anything but "B" as monthly. For 100,000 at 9.5 % the first interest is 395.83
    // with "B" but 791.67 otherwise, so a payment of 420.30 is accepted only for the first.
    while (!occursIn(rt.var("m_mo_bi"), "MB")) {
        rt.get(19, 15, "m_mo_bi", "!");
        rt.editFields();
        rt.pollKeyboard();
    }

    rt.say(24, 1, "Would you like this information to be printed [Y/N].. ");
    rt.get(24, 55, "w_print", "!");
    rt.editFields();
    while (!occursIn(rt.var("w_print"), "YN")) {
        rt.get(24, 55, "w_print", "!");
        rt.editFields();
        rt.pollKeyboard();
    }
    // The first answer stands in column 55, just past the next question's field in column 54, and
    // would otherwise stay visible beside it.
    rt.erase(24, 1);

    rt.say(24, 1, "Do you want to pause at the end of each year [Y/N].. ");
    rt.get(24, 54, "w_pause", "!");
    rt.editFields();
    while (!occursIn(rt.var("w_pause"), "YN")) {
        rt.get(24, 54, "w_pause", "!");
        rt.editFields();
        rt.pollKeyboard();
    }

    // The inputs are printed before the schedule runs because Amort1 overwrites m_amount on each
    // pass, and m_payment and m_addition when the last payment is smaller.
    if (rt.var("w_print") == "Y") {
        rt.selectDevice(OutputDevice::Printer);
        rt.say(1, 1, "LOAN AMORTIZATION RESULTS");
        rt.say(6, 10, "Loan Amount ...................... ");
        rt.say(6, 45, rt.var("m_amount"), "99,999,999.99");
        rt.say(7, 10, "Interest Rate .................... ");
        rt.say(7, 45, rt.var("m_annual_r"), "99.999");
        rt.say(8, 10, "Payment Amount ................... ");
        rt.say(8, 45, rt.var("m_payment"), "99,999.999");
        rt.say(9, 10, "Additional Payment Amount ........ ");
        rt.say(9, 45, rt.var("m_addition"), "99,999.999");
        rt.say(10, 10, "Starting Month ................... ");
        rt.say(10, 45, rt.var("m_month"), "99");
        rt.say(11, 10, "Starting Year .................... ");
        rt.say(11, 45, rt.var("m_year"), "9999");
        rt.say(12, 10, "Monthly/Bi-Monthly ............... ");
        rt.say(12, 45, rt.var("m_mo_bi"), "X");
        rt.eject();
        // Amort1 writes its messages and totals to the current device and selects the printer only
        // for its printed totals, so the screen must be current again before the call.
        rt.selectDevice(OutputDevice::Screen);
    }

    rt.callModule("Amort1");
}

}  // namespace kestora
