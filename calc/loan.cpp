// Loan, menu choice 2: the level payment that pays off a loan of a given amount and annual
// rate over a number of payments or of years, monthly or bi-monthly.
#include <cstdint>

#include "app/modules.h"
#include "runtime/number_chars.h"

namespace kestora {

namespace {

// The rate in percent becomes a fraction through this factor: one unit in the last place below
// the double nearest to 0.01 (whose pattern ends in ...7B), exactly
// 0.0099999999999999984734433411404097569175064563751220703125. Payments rounded to the cent
// depend on it, so it is written as its bit pattern, never as 0.01.
constexpr std::uint64_t PercentFactorBits = 0x3F847AE147AE147AULL;
const Value PercentFactor = number(number_chars::bitCast<double>(PercentFactorBits), 4, 2);

}  // namespace

void Loan(Runtime& rt)
{
    rt.discardFields();
    rt.store("w_wait", " ");
    rt.store("m_loan", number(0, 5, 3));
    rt.store("m_int", number(0, 5, 3));
    rt.store("m_pays", 0);
    rt.store("m_years", 0);
    rt.store("m_mo_bi", " ");
    rt.store("m_payments", number(0, 5, 3));
    rt.store("m_r", number(0, 5, 3));
    rt.store("m_a", number(0, 5, 3));
    rt.store("m_c", number(0, 5, 3));
    rt.store("m_d", number(0, 5, 3));
    rt.store("m_amount", number(0, 5, 3));
    rt.clearScreen();

    rt.say(1, 1, "THIS PROGRAM CALCULATES THE PAYMENT ");
    rt.say(1, 37, "NECESSARY TO AMORTIZE A LOAN.");
    rt.get(4, 14, "m_loan", "9,999,999");
    rt.say(4, 30, "LOAN AMOUNT");
    rt.setColor("B+");
    rt.say(5, 32, "This is the total amount of the loan.");
    rt.setColor("W");
    rt.get(7, 17, "m_int", "99.999");
    rt.say(7, 30, "INTEREST RATE");
    rt.setColor("B+");
    rt.say(8, 32, "This is the annual interest rate for the loan.");
    rt.setColor("W");
    rt.get(10, 20, "m_pays", "999");
    rt.say(10, 30, "NUMBER OF PAYMENTS");
    rt.get(11, 21, "m_years", "99");
    rt.say(11, 30, "NUMBER OF YEARS");
    rt.setColor("B+");
    rt.say(12, 32, "Enter the total number of payments OR the");
    rt.say(13, 32, "number of years of the loan.");
    rt.setColor("W");
    rt.get(15, 22, "m_mo_bi", "!");
    rt.say(15, 30, "MONTHLY/BI-MONTHLY");
    rt.setColor("B+");
    rt.say(16, 32, "Enter [M] for monthly or [B] for bi-monthly");
    rt.say(17, 32, "payments.");
    rt.setColor("W");
    rt.editFields();

    while (!occursIn(rt.var("m_mo_bi"), "BM")) {
        rt.get(15, 22, "m_mo_bi", "!");
        rt.editFields();
        rt.pollKeyboard();
    }

    if (rt.var("m_mo_bi") == "B") {
        rt.store("m_r", (rt.var("m_int") * PercentFactor) / 24);
    } else {
        rt.store("m_r", (rt.var("m_int") * PercentFactor) / 12);
    }
    if (rt.var("m_pays") != 0) rt.store("m_payments", rt.var("m_pays"));
    if (rt.var("m_years") != 0) rt.store("m_payments", rt.var("m_years") * 12);
    if (rt.var("m_mo_bi") == "B") rt.store("m_payments", rt.var("m_payments") * 2);

    rt.store("m_a", power(1 + rt.var("m_r"), rt.var("m_payments")) - 1);
    rt.store("m_c", rt.var("m_r") * power(1 + rt.var("m_r"), rt.var("m_payments")));
    rt.store("m_d", rt.var("m_a") / rt.var("m_c"));
    // An interest-free loan is paid in equal parts: the annuity formula would divide 0 by 0.
    if (both(rt.var("m_r") == 0, rt.var("m_payments") != 0)) {
        rt.store("m_amount", ROUND(rt.var("m_loan") / rt.var("m_payments"), 2));
    } else {
        rt.store("m_amount", ROUND(rt.var("m_loan") / rt.var("m_d"), 2));
    }

    rt.say(21, 5, "The payments will be: ");
    rt.say(21, 27, rt.var("m_amount"), "99,999.99");

    rt.say(24, 1, "Would you like this information to be printed [Y/N].. ");
    rt.get(24, 55, "w_wait", "!");
    rt.editFields();
    while (!occursIn(rt.var("w_wait"), "YN")) {
        rt.get(24, 55, "w_wait", "!");
        rt.editFields();
        rt.pollKeyboard();
    }
    if (rt.var("w_wait") == "N") return;

    rt.selectDevice(OutputDevice::Printer);
    rt.say(1, 1, "LOAN PAYMENT CALCULATION RESULTS");
    rt.say(6, 10, "Loan Amount ............ ");
    rt.say(6, 35, rt.var("m_loan"), "9,999,999.99");
    rt.say(7, 10, "Interest Rate .......... ");
    rt.say(7, 35, rt.var("m_int"), "99.999");
    if (rt.var("m_pays") != 0) {
        rt.say(8, 10, "Number of Payments ..... ");
        rt.say(8, 35, rt.var("m_pays"), "999");
    } else {
        rt.say(8, 10, "Number of Years ........ ");
        rt.say(8, 35, rt.var("m_years"), "99");
    }
    rt.say(9, 10, "Monthly/Bi-Monthly ..... ");
    rt.say(9, 35, rt.var("m_mo_bi"), "X");
    rt.say(13, 5, "The payments will be: ");
    rt.say(13, 27, rt.var("m_amount"), "99,999.99");
    rt.eject();
    rt.selectDevice(OutputDevice::Screen);
}

}  // namespace kestora
