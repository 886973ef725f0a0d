#!/usr/bin/env python3
"""The peer of the core benchmarks: a plain Python loop of the same arithmetic as the
amortization schedule and the savings projection, every line formatted as KESTORA shows and
prints it, into an 80x25 screen buffer and, when printing, a printed page. It prints one line of
JSON with the best time of several repetitions: microseconds per payment and per month, shown
on the screen only and also printed.

Usage: python3 bench/python_peer.py [repetitions]
"""
import json
import math
import sys
import time

ROWS, COLUMNS = 25, 80


def round_half_up(x, places):
    """Rounds to `places` decimals, halves away from zero, as the calculators round amounts."""
    scale = 10.0 ** places
    whole = math.floor(abs(x) * scale + 0.5) / scale
    return -whole if x < 0 else whole


def put(screen, row, column, text):
    line = screen[row]
    screen[row] = line[:column] + text + line[column + len(text):]


def blank_screen():
    return [" " * COLUMNS for _ in range(ROWS)]


def payment_line(month, year, amount, payment, addition, interest, princip, new_bal):
    return "   %2d  %4d %13s %9s %9s %8s %9s %13s" % (
        month, year, format(amount, ",.2f"), format(payment, ",.2f"), format(addition, ",.2f"),
        format(interest, ",.2f"), format(princip, ",.2f"), format(new_bal, ",.2f"))


def amortization(printing):
    """100,000 at 9.5 % with 420.30 twice a month from January 1990: 720 payments, each line
    shown on the screen and, when printing, written to the printed page. Returns the count of
    payments."""
    amount, rate, payment, addition = 100000.0, 9.5, 420.30, 0.0
    month, year, bi_pay = 1, 1990, 1
    paytotal = inttotal = paygrand = intgrand = 0.0
    screen, page = blank_screen(), []
    line = 5
    payments = 0
    while amount > 0:
        interest = round_half_up(amount * rate / 24 / 100, 2)
        if amount + interest < payment + addition:
            payment = amount + interest
            princip, new_bal, addition = amount, 0.0, 0.0
        else:
            princip = round_half_up(payment - interest + addition, 2)
            new_bal = round_half_up(amount - princip, 2)
        paytotal += payment + addition
        paygrand += payment + addition
        inttotal += interest
        intgrand += interest
        if bi_pay == 1 and month in (1, 7):
            screen = blank_screen()
            put(screen, 1, 21, "L O A N   A M O R T I Z A T I O N")
            line = 5
        if printing and bi_pay == 1 and month == 1:
            page = ["L O A N   A M O R T I Z A T I O N"]
        text = payment_line(month, year, amount, payment, addition, interest, princip, new_bal)
        put(screen, line, 0, text)
        if printing:
            page.append(text)
        line += 1
        if month == 12 and bi_pay == 2:
            for row, figure in ((18, paytotal), (19, inttotal), (21, paygrand), (22, intgrand)):
                put(screen, row, 40, "%13s" % format(figure, ",.2f"))
                if printing:
                    page.append("%13s" % format(figure, ",.2f"))
            paytotal = inttotal = 0.0
        if bi_pay == 1:
            bi_pay = 2
        else:
            bi_pay = 1
            month += 1
        if month == 13:
            month, year = 1, year + 1
        amount = new_bal
        payments += 1
    return payments


def projection(printing):
    """5,000 with 200 a month, 3 % more each year, at 7.5 % for 99 years from January 1990:
    1,188 months, each year a page of month-end balances on the screen and, when printing, on
    paper. Returns the count of months."""
    amount, deposit, increase, rate = 5000.0, 200.0, 3.0, 7.5
    factor = rate / 12 / 100
    balances = [0.0] * 12
    month, year = 1, 1990
    balances[0] = amount
    dtotal = 0.0
    screen = blank_screen()
    months = 0
    for _ in range(99 * 12):
        put(screen, 24, 20, "Now calculating interest for - ")
        put(screen, 24, 51, "%4d" % year)
        months += 1
        month += 1
        if month < 13:
            earn = round_half_up(amount * factor, 2)
            amount = round_half_up(amount + deposit + earn, 2)
            dtotal = round_half_up(dtotal + deposit, 2)
            balances[month - 1] = amount
        if month > 12:
            screen = blank_screen()
            if printing:
                page = ["MONTHLY ACCOUNT BALANCES FOR - %d" % year]
            put(screen, 2, 51, "%4d" % year)
            for index, balance in enumerate(balances):
                if balance != 0:
                    text = "%14s" % format(balance, ",.2f")
                    put(screen, 6 + 2 * (index % 6), 15 + 40 * (index // 6), text)
                    if printing:
                        page.append(text)
            balances = [0.0] * 12
            if increase != 0:
                deposit = round_half_up(deposit * (increase / 100 + 1), 2)
            month, year = 1, year + 1
            balances[0] = amount
    return months


def best_microseconds(loop, printing, repetitions):
    best = math.inf
    for _ in range(repetitions):
        start = time.perf_counter()
        count = loop(printing)
        best = min(best, (time.perf_counter() - start) / count * 1e6)
    return best


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    print(json.dumps({
        "us_per_payment": best_microseconds(amortization, False, repetitions),
        "us_per_month": best_microseconds(projection, False, repetitions),
        "us_per_printed_payment": best_microseconds(amortization, True, repetitions),
        "us_per_printed_month": best_microseconds(projection, True, repetitions),
    }))


if __name__ == "__main__":
    main()
