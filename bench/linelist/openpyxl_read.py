#!/usr/bin/python3
"""Reads every cell of a list's first sheet with openpyxl, as a script importing the list would.
Prints the seconds the load and the reading took (the interpreter's start and the import not
counted; a whole-process timing counts them).

    openpyxl_read.py LIST.xlsx [--read-only]
"""

import sys
import time

import openpyxl


def main():
    path = sys.argv[1]
    read_only = "--read-only" in sys.argv[2:]
    start = time.perf_counter()
    workbook = openpyxl.load_workbook(path, read_only=read_only, data_only=True)
    sheet = workbook.worksheets[0]
    cells = 0
    for row in sheet.iter_rows(values_only=True):
        cells += sum(1 for value in row if value is not None)
    print(f"{time.perf_counter() - start:.6f} {cells}")


if __name__ == "__main__":
    main()
