#!/usr/bin/python3
"""Reads a workbook or a document with an independent library and prints what it found as JSON,
so the ooxml tests can compare it with what the layer wrote.

    check_ooxml.py xlsx FILE   sheets, active sheet, cells (value and style ids), merges
    check_ooxml.py docx FILE   paragraphs, tables, run fonts, the Normal style, page size
"""

import json
import sys


def plain(value):
    if isinstance(value, (bool, int, float, str)) or value is None:
        return value
    return str(value)


def dump_xlsx(path):
    import openpyxl

    wb = openpyxl.load_workbook(path)
    sheets = []
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None and not cell.has_style:
                    continue
                cells[cell.coordinate] = [plain(cell.value), list(cell._style)]
        sheets.append({
            "title": ws.title,
            "cells": cells,
            "merges": [str(r) for r in ws.merged_cells.ranges],
            "max_row": ws.max_row,
            "max_column": ws.max_column,
            "dimension": ws.calculate_dimension(),
        })
    calc = wb.calculation
    return {
        "sheets": sheets,
        "active": wb.worksheets.index(wb.active),
        "full_calc_on_load": bool(calc.fullCalcOnLoad) if calc is not None else False,
    }


def dump_docx(path):
    import docx

    d = docx.Document(path)

    def paragraph(p):
        return {
            "text": p.text,
            "style": p.style.name if p.style is not None else None,
            "alignment": str(p.alignment) if p.alignment is not None else None,
            "runs": [{"text": r.text, "font": r.font.name,
                      "size": r.font.size.pt if r.font.size is not None else None,
                      "bold": r.font.bold} for r in p.runs],
        }

    tables = []
    for table in d.tables:
        tables.append([[[paragraph(p) for p in cell.paragraphs] for cell in row.cells]
                       for row in table.rows])
    normal = d.styles["Normal"].font
    section = d.sections[0]
    return {
        "paragraphs": [paragraph(p) for p in d.paragraphs],
        "tables": tables,
        "normal": {"font": normal.name, "size": normal.size.pt if normal.size else None},
        "page": [section.page_width.mm if section.page_width else None,
                 section.page_height.mm if section.page_height else None],
    }


def main():
    kind, path = sys.argv[1], sys.argv[2]
    result = dump_xlsx(path) if kind == "xlsx" else dump_docx(path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
