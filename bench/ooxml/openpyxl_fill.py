#!/usr/bin/python3
"""The benchmark table of table_data.h written by openpyxl into a new workbook and saved.
Prints the seconds the fill and the save took (the interpreter's start and the import not
counted; a whole-process timing counts them).

    openpyxl_fill.py OUT.xlsx
"""

import sys
import time

import openpyxl

ROWS = 10000
COLUMNS = 23
FIRST_ROW = 3
TEXT_COLUMNS = {2, 3, 10, 17}


def value(row, col):
    if col in TEXT_COLUMNS:
        return f"{row}.1" if col == 3 else f"Участок {col}"
    return row * 0.25 + col


def main():
    out = sys.argv[1]
    start = time.perf_counter()
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "Лист1"
    # Appending whole rows is openpyxl's fastest way to fill a sheet.
    for _ in range(FIRST_ROW - 1):
        sheet.append([])
    for row in range(FIRST_ROW, FIRST_ROW + ROWS):
        sheet.append([value(row, col) for col in range(1, COLUMNS + 1)])
    workbook.save(out)
    print(f"{time.perf_counter() - start:.6f}")


if __name__ == "__main__":
    main()
