// Int, menu choice 1: the entry of a savings projection. It creates every variable of the run,
// reads the seven inputs in one editing, asks the month again while it is not 1 to 12, asks
// whether to print and whether to pause at each year end, prints a summary of the inputs when
// asked to, and hands over to Int1.
#include "app/modules.h"

namespace kestora {

// Passes nothing as an argument: Int1 and Loadmo find the inputs in rt under the names stored
// here, so a variable renamed in one module must be renamed in the others.
void Int(Runtime& rt)
{
    rt.discardFields();
    rt.store("w_wait", " ");
    rt.store("w_print", " ");
    rt.store("w_pause", " ");
    rt.store("m_amount", number(0, 5, 3));
    rt.store("m_deposit", number(0, 4, 2));
    rt.store("m_increase", number(0, 4, 2));
    rt.store("m_annual_r", number(0, 5, 3));
    rt.store("m_years", 0);
    rt.store("m_month", 0);
    rt.store("m_year", 0);
    rt.store("m_times", 0);
    rt.store("m_earn", number(0, 5, 3));
    // Int1 adds to this total without setting it first, so each run depends on the zero stored
    // here.
    rt.store("m_dtotal", number(0, 5, 3));
    rt.store("m_initial", number(0, 4, 2));
    rt.store("m_factor", 0);
    rt.store("m_grand", number(0, 5, 3));
    rt.clearScreen();

    rt.say(1, 1, "Welcome to the world of interest calculations using ");
    rt.say(1, 53, "compounding interest.");
    rt.say(2, 1, "The computer will calculate the interest earned when ");
    rt.say(2, 54, "given the following");
    rt.say(3, 1, "information: ");
    rt.get(5, 6, "m_amount", "999,999.99");
    rt.say(5, 20, "THE INITIAL AMOUNT TO START WITH.");
    rt.setColor("B+");
    rt.say(6, 22, "This may be your first monthly deposit OR a lump sum.");
    rt.setColor("W");
    rt.get(7, 7, "m_deposit", "99,999.99");
    rt.say(7, 20, "MONTHLY DEPOSITS.");
    rt.setColor("B+");
    rt.say(8, 22, "This would be the amount of each monthly deposit.");
    rt.say(9, 22, "This may be zero if just using a lump sum.");
    rt.setColor("W");
    // A percentage, applied by Int1 at each year change: 5 turns a deposit of 100.00 into 100.00 *
    // (5 / 100 + 1) = 105.00. Zero leaves the deposit as it is.
    rt.get(10, 10, "m_increase", "99.999");
    rt.say(10, 20, "ANNUAL INCREASE OF MONTHLY DEPOSITS.");
    rt.setColor("B+");
    rt.say(11, 22, "If you plan to increase your monthly deposit each year");
    rt.say(12, 22, "enter the percentage rate for the yearly increase.");
    rt.setColor("W");
    // Also a percentage, for a whole year. Int1 divides it by 12 and then by 100, so 6 becomes a
    // monthly factor of 0.005 and 1,000.00 earns 5.00 in a month.
    rt.get(13, 10, "m_annual_r", "99.999");
    rt.say(13, 20, "INTEREST RATE.");
    rt.setColor("B+");
    rt.say(14, 22, "This is the annual interest rate for the life of the");
    rt.say(15, 22, "investment.");
    rt.setColor("W");
    rt.get(16, 14, "m_years", "99");
    rt.say(16, 20, "THE NUMBER OF YEARS.");
    rt.setColor("B+");
    rt.say(17, 22, "This is the number of years for the investment.");
    rt.setColor("W");
    // The month that receives the initial amount unchanged; interest and deposits begin with the
    // next one. With 3, March shows the amount as entered and April is the first computed month.
    rt.get(18, 14, "m_month", "99", 1, 12);
    rt.say(18, 20, "STARTING MONTH.");
    rt.setColor("B+");
    rt.say(19, 22, "This is the month to start the calculations.");
    rt.setColor("W");
    rt.get(20, 12, "m_year", "9999");
    rt.say(20, 20, "STARTING YEAR.");
    rt.setColor("B+");
    rt.say(21, 22, "This is the year to start calculations.");
    rt.setColor("W");
    rt.editFields();

    // m_month starts as 0, so a month left at that value fails this test too. Int1 relies on the
    // range: Loadmo records no opening balance for a month outside it, and a start of 13 would go
    // straight to the year change.
    while (rt.var("m_month") < 1 || rt.var("m_month") > 12) {
        rt.get(18, 14, "m_month", "99", 1, 12);
        rt.refuseRange();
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
    rt.erase(24, 1);
    rt.say(24, 1, "Do you want to pause at the end of each year [YN].. ");
    rt.get(24, 54, "w_pause", "!");
    rt.editFields();
    while (!occursIn(rt.var("w_pause"), "YN")) {
        rt.get(24, 54, "w_pause", "!");
        rt.editFields();
        rt.pollKeyboard();
    }

    // The summary has to be printed before Int1 runs, because the projection works in these same
    // variables: it overwrites m_amount, m_deposit, m_month and m_year as it goes.
    if (rt.var("w_print") == "Y") {
        rt.selectDevice(OutputDevice::Printer);
        rt.say(1, 1, "INTEREST EARNED CALCULATION RESULTS");
        rt.say(6, 10, "Initial Starting Amount .......... ");
        rt.say(6, 45, rt.var("m_amount"), "9,999,999.99");
        rt.say(7, 10, "Monthly Deposits ................. ");
        rt.say(7, 45, rt.var("m_deposit"), "99,999.99");
        rt.say(8, 10, "Annual Increase of Deposits ...... ");
        rt.say(8, 45, rt.var("m_increase"), "99.999");
        rt.say(9, 10, "Interest Rate .................... ");
        rt.say(9, 45, rt.var("m_annual_r"), "99.999");
        rt.say(10, 10, "Number of Years .................. ");
        rt.say(10, 45, rt.var("m_years"), "99");
        rt.say(11, 10, "Starting Month ................... ");
        rt.say(11, 45, rt.var("m_month"), "99");
        rt.say(12, 10, "Starting Year .................... ");
        rt.say(12, 45, rt.var("m_year"), "9999");
        rt.eject();
        // Int1 shows its progress on row 24 of the screen from its first pass, so the printer must
        // not stay selected.
        rt.selectDevice(OutputDevice::Screen);
    }

    rt.callModule("Int1");
}

}  // namespace kestora
