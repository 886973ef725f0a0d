#!/usr/bin/env python3
"""kestora --csv and --xlsx read back as a spreadsheet user's script reads them.

The printouts are whole runs of the program (export_printouts); the CSV's figures are checked
against the calculators' own arithmetic by export_figures_test, so here the tables are read with
Python's csv module and pandas, and the workbook with openpyxl: the same figures in its cells,
its number formats, sheets, frozen header, year totals rows and the charts' series pointing at
the table's cells. Then the command line: --report N, standard input and output, several
reports named and numbered, no report, OUT = IN, misuse.

Usage: export_readback_test.py KESTORA EXPORT_PRINTOUTS
"""
import csv
import io
import os
import subprocess
import sys
import tempfile
from decimal import Decimal

SKIP = 77

try:
    import openpyxl
    import pandas
except ImportError:
    # The Debian packages python3-openpyxl and python3-pandas belong to the system's Python; a
    # Python of the user's own earlier in PATH may lack them.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("export_readback_test: skipped: python3-openpyxl and python3-pandas are needed")
    sys.exit(SKIP)

KESTORA, PRINTOUTS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, stdin=None, cwd=None):
    return subprocess.run([KESTORA, *args], input=stdin, capture_output=True, cwd=cwd, timeout=60)


def rows_of(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def number(text):
    return Decimal(text) if text not in ("", None) else None


work = tempfile.mkdtemp(prefix="kestora-export-")
subprocess.run([PRINTOUTS, work], check=True)
os.chdir(work)

# ---- CSV through csv and pandas ------------------------------------------------------------
r = run("--csv", "schedule.prn", "schedule.csv")
check(r.returncode == 0 and r.stderr == b"", f"--csv of one schedule: {r.returncode} {r.stderr!r}")
rows = rows_of("schedule.csv")
header, table = rows[0], rows[1:]
check(header[:9] == ["number", "month", "year", "old balance", "payment", "additional payment", "interest paid",
                     "applied principal", "new balance"], f"the amortization's header: {header}")
check(all(len(row) == len(header) for row in table), "a rectangular table")
check(open("schedule.csv", "rb").read().count(b"\r\n") == len(rows), "RFC 4180 line ends")
frame = pandas.read_csv("schedule.csv")
check(len(frame) == len(table), "pandas reads every row")
for column in ["old balance", "payment", "interest paid", "applied principal", "new balance"]:
    check(frame[column].dtype.kind == "f", f"pandas reads {column} as numbers")
check(frame["loan amount"].iloc[0] == 100000 and frame["interest rate"].iloc[0] == 9.5,
      "the inputs in the first row's last columns")
# A year's interest summed from its rows is the total printed after its December.
year_1990 = frame[frame["year"] == 1990]
check(round(year_1990["interest paid"].sum(), 2) == year_1990["interest paid this year"].dropna().iloc[0],
      "the interest of 1990 sums to its printed total")
check(frame["new balance"].iloc[-1] == 0, "the schedule ends paid off")

# ---- Several reports: numbered files, --report N, standard input and output ----------------
r = run("--csv", "three.prn", "all.csv")
check(r.returncode == 0, f"--csv of three reports: {r.returncode}")
check(r.stderr.decode().strip() == "kestora: 3 reports in three.prn: all-1.csv (loan payment), "
      "all-2.csv (amortization), all-3.csv (savings projection)", f"the line naming them: {r.stderr!r}")
check(rows_of("all-1.csv") == rows_of("loan.csv") if run("--csv", "loan.prn", "loan.csv").returncode == 0 else False,
      "the first of three is the loan report")
check(rows_of("all-2.csv") == rows, "the second of three is the schedule")
r = run("--csv", "--report", "2", "three.prn")
check(r.returncode == 0 and r.stdout == open("schedule.csv", "rb").read(), "--report 2 takes the second")
r = run("--csv", "-", stdin=open("savings.prn", "rb").read())
check(r.returncode == 0 and list(csv.reader(io.StringIO(r.stdout.decode())))[0][:3] == ["year", "month", "balance"],
      "standard input to standard output")
r = run("--csv", "three.prn")
check(r.returncode == 1 and not r.stdout and r.stderr.count(b"\n") == 1, "several reports to standard output refused")
r = run("--csv", "--report", "4", "three.prn", "x.csv")
check(r.returncode == 1 and not os.path.exists("x.csv"), "a report that is not there")
open("letter.prn", "wb").write(b"Dear Sir,\r\n\r\nyour order has shipped.\f")
r = run("--csv", "letter.prn", "x.csv")
check(r.returncode == 1 and r.stderr.count(b"\n") == 1 and not os.path.exists("x.csv"),
      f"no report: status 1, one line: {r.stderr!r}")
open("echoed.prn", "wb").write(b"\r\nPress any key to continue...x\r\f" + open("loan.prn", "rb").read())
r = run("--csv", "echoed.prn", "echoed.csv")
check(r.returncode == 0 and rows_of("echoed.csv") == rows_of("loan.csv"), "figures despite an echoed prompt")
check(r.stderr.decode().startswith("kestora: 1 printed line in echoed.prn belongs to no report") and
      "Press any key to continue...x" in r.stderr.decode() and r.stderr.count(b"\n") == 1,
      f"the warning names the line skipped: {r.stderr!r}")
for args, status in [(["--csv"], 64), (["--csv", "a", "b", "c"], 64), (["--csv", "--report", "x", "a"], 64),
                     (["--xlsx", "three.prn"], 64), (["--csv", "--bogus", "three.prn"], 64),
                     (["--csv", "three.prn", "three.prn"], 1), (["--xlsx", "three.prn", "."], 1)]:
    r = run(*args)
    check(r.returncode == status and r.stderr.count(b"\n") == 1, f"{args}: {r.returncode} {r.stderr!r}")
r = run("--csv", "three.prn", "out.csv", "--help")
check(r.returncode == 0 and b"--csv" in r.stdout and not os.path.exists("out.csv"), "--help anywhere")

# ---- The workbook through openpyxl ----------------------------------------------------------
r = run("--xlsx", "three.prn", "three.xlsx")
check(r.returncode == 0 and r.stderr == b"", f"--xlsx of three reports: {r.returncode} {r.stderr!r}")
book = openpyxl.load_workbook("three.xlsx")
check(book.sheetnames == ["Loan payment 1", "Amortization 2", "Savings 3"], f"a sheet a report: {book.sheetnames}")

loan_sheet = book["Loan payment 1"]
loan_csv = rows_of("loan.csv")
check([c.value for c in loan_sheet[1]][:6] == loan_csv[0], "the loan's inputs named in row 1")
check([loan_sheet.cell(2, c).value for c in (1, 2, 3, 6)] == [100000, 9.5, 360, 840.85], "the loan's figures")
check(loan_sheet.cell(2, 1).number_format == "#,##0.00", "money as #,##0.00")

sheet = book["Amortization 2"]
check(sheet.freeze_panes == "A5", f"the header row frozen: {sheet.freeze_panes}")
check([sheet.cell(4, c).value for c in range(1, 10)] == header[:9], "the table's header in row 4")
check(sheet.cell(2, 1).value == 100000 and sheet.cell(2, 7).value == "M", "the inputs at the top")
row = 5
payments = 0
december_rows = []
for line in table:
    cells = [sheet.cell(row, c) for c in range(1, 10)]
    check([Decimal(str(c.value)) for c in cells] == [number(f) for f in line[:9]], f"row {row} holds the CSV's figures")
    check(all(c.number_format == "#,##0.00" for c in cells[3:9]), f"row {row}'s money formatted")
    payments += 1
    row += 1
    if line[9]:  # the year's totals follow the payment they were printed after
        check(sheet.cell(row, 2).value == "total", f"the totals row after row {row - 1}")
        check(Decimal(str(sheet.cell(row, 5).value)) == number(line[9]) and
              Decimal(str(sheet.cell(row, 7).value)) == number(line[10]) and
              Decimal(str(sheet.cell(row, 10).value)) == number(line[11]), f"the totals of row {row}")
        check(str(sheet.cell(row, 8).value).startswith("=SUM(H"), "the year's principal summed by a formula")
        december_rows.append(row)
        row += 1
last_payment_row = row - 2 if table[-1][9] else row - 1
charts = sheet._charts
check(len(charts) == 2, f"two charts on the amortization: {len(charts)}")
if len(charts) == 2:
    balance = charts[0].series[0]
    check(balance.xVal.numRef.f == f"'Amortization 2'!$A$5:$A${last_payment_row}" and
          balance.yVal.numRef.f == f"'Amortization 2'!$I$5:$I${last_payment_row}",
          f"the balance chart over the payments: {balance.xVal.numRef.f} {balance.yVal.numRef.f}")
    years = charts[1].series
    first_year_row = row + 2
    last_year_row = first_year_row + len(december_rows) - 1
    check([s.val.numRef.f for s in years] == [f"'Amortization 2'!$B${first_year_row}:$B${last_year_row}",
                                             f"'Amortization 2'!$C${first_year_row}:$C${last_year_row}"],
          f"the years chart: {[s.val.numRef.f for s in years]}")
    check(sheet.cell(first_year_row, 2).value == f"=G{december_rows[0]}", "a year's interest refers to its totals row")

savings_sheet = book["Savings 3"]
savings_rows = rows_of("all-3.csv")[1:]
for i, line in enumerate(savings_rows):
    check([savings_sheet.cell(5 + i, c).value for c in (1, 2)] == [int(line[0]), int(line[1])] and
          Decimal(str(savings_sheet.cell(5 + i, 3).value)) == number(line[2]), f"savings row {5 + i}")
last = 4 + len(savings_rows)
check(Decimal(str(savings_sheet.cell(last + 3, 4).value)) == number(savings_rows[-1][6]), "the ending balance")
chart = savings_sheet._charts[0].series[0] if savings_sheet._charts else None
check(chart is not None and chart.val.numRef.f == f"'Savings 3'!$C$5:$C${last}", "the balance chart over the months")

r = run("--xlsx", "--report", "3", "three.prn", "one.xlsx")
check(r.returncode == 0 and openpyxl.load_workbook("one.xlsx").sheetnames == ["Savings 3"], "--report 3 of --xlsx")

if failures:
    print(f"{len(failures)} failures; kept {work}")
    sys.exit(1)
subprocess.run(["rm", "-rf", work])
print("export readback: all checks passed")
