#!/usr/bin/python3
"""Writes the line lists the linelist tests read into tests/fixtures/linelist. Run with Debian's
interpreter (python3-openpyxl) and LibreOffice (libreoffice-calc-nogui) installed; the output is
committed, so the tests need neither.

Every good list describes the same three lines (see EXPECTED in test_linelist.cpp) with other
headers, units, encodings and separators:
  openpyxl.xlsx       title row merged over the table, header cells merged over two rows, a
                      row of column numbers, shared strings, numbers kept as text, an empty row
  libreoffice.xlsx    a CSV list converted by LibreOffice (its own shared strings and styles)
  formulas.xlsx       lengths and a temperature as formulas, the cached results written by
                      LibreOffice on recalculating; a second sheet "Линии" read with --sheet
  inline.xlsx         written here by hand: inline strings, rich-text runs, a phonetic hint,
                      cells without references, a formula with a text result
  utf8_bom_semicolon.csv, cp1251_semicolon.csv, utf8_comma.csv, utf8_tab.csv, cp1251_tab.csv
  bad_rows.csv        one good row and rows with one problem each
  running_metres.csv  lengths in running metres ("Длина, п.м."), the nominal bore beside the
                      outer diameter: read as written, never as start values
  no_list.xlsx        two sheets, neither with a header row
  zip_bomb.xlsx       a workbook whose sheet unpacks to 80 MiB of blanks
"""

import io
import pathlib
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
from openpyxl.styles import Font

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent / "fixtures" / "linelist"
STAMP = (2024, 3, 1, 12, 0, 0)

# The three lines: name, Dн mm, s mm, length m, material, insulation mm, λ, t_req, t_prod_max,
# t_env_min, jacket, strands, valves, supports.
LINES = [
    ["Линия 1", 57, 3.5, 120, "Минеральная вата", 50, None, 10, 60, -40, "Термопласт", 1, 0, 12],
    ['Л-2 "подача"; ГВС', 108, 4, 35.5, "Пенополиуретан", 40, None, 20, 95, -30, "Термопласт", 1,
     2, 10],
    ["Tag-3", 219, 6, 7.25, "Другое", 60, 0.045, 65, 150, -45.5, "Фторполимер", 2, 1, 3],
]

HEADERS_RU = ["Наименование", "Диаметр, мм", "Толщина стенки, мм", "Длина, м", "Изоляция",
              "Толщина изоляции, мм", "Теплопроводность", "Температура поддержания, °C",
              "Макс. температура продукта, °C", "Мин. температура окружающей среды, °C",
              "Оболочка", "Количество нитей", "Задвижки", "Опоры"]
# The same columns as engineers also head them: English, millimetres, other words.
HEADERS_MIXED = ["Tag", "OD, mm", "Стенка (мм)", "Length, m", "Материал изоляции",
                 "Толщина теплоизоляции, мм", "λ", "Требуемая температура, °C",
                 "Максимально допустимая температура продукта, °C",
                 "Минимальная температура окружающей среды, °C", "оболочка",
                 "КОЛИЧЕСТВО  НИТЕЙ", "Задвижки / арматура, шт.", "Опоры, шт."]


def text(value, comma):
    if value is None:
        return ""
    if isinstance(value, float):
        written = repr(value)
        return written.replace(".", ",") if comma else written
    return str(value)


def csv_line(values, separator, comma):
    fields = []
    for value in values:
        field = text(value, comma)
        if separator in field or '"' in field or "\n" in field:
            field = '"' + field.replace('"', '""') + '"'
        fields.append(field)
    return separator.join(fields)


def write_csv(name, headers, separator, encoding, comma, bom=False, millimetres=False):
    rows = []
    for line in LINES:
        line = list(line)
        if millimetres:
            line[3] = line[3] * 1000
        rows.append(line)
    if millimetres:
        headers = list(headers)
        headers[3] = "Length, mm" if headers[3].startswith("Length") else "Длина, мм"
    body = "\r\n".join([csv_line(headers, separator, comma)] +
                       [csv_line(r, separator, comma) for r in rows]) + "\r\n"
    data = body.encode(encoding)
    if bom:
        data = b"\xef\xbb\xbf" + data
    (OUT / name).write_bytes(data)


def openpyxl_list():
    wb = openpyxl.Workbook()
    sheet = wb.active
    sheet.title = "Перечень"
    sheet["A1"] = "Перечень линий электрообогрева"
    sheet.merge_cells("A1:N1")
    # Two header rows: name, size and length merged over both; the temperatures grouped.
    top = {"A2": "Наименование", "B2": "Dн×s, мм", "C2": "Длина, м", "D2": "Изоляция",
           "F2": "Температура", "I2": "Обогрев", "L2": "Арматура, шт."}
    for ref, value in top.items():
        sheet[ref] = value
        sheet[ref].font = Font(bold=True)
    for column in "ABC":
        sheet.merge_cells(f"{column}2:{column}3")
    sheet.merge_cells("D2:E2")
    sheet.merge_cells("F2:H2")
    sheet.merge_cells("L2:M2")
    sheet["D3"] = "Материал изоляции"
    sheet["E3"] = "Толщина изоляции, мм"
    sheet["F3"] = "Требуемая температура, °C"
    sheet["G3"] = "Макс. температура продукта, °C"
    sheet["H3"] = "Мин. температура окружающей среды, °C"
    sheet["I3"] = "Оболочка"
    sheet["J3"] = "Количество нитей"
    sheet["K3"] = "λ"
    sheet["L3"] = "Задвижки"
    sheet["M3"] = "Опоры"
    sheet["N3"] = "Примечание"
    for column in range(1, 15):
        sheet.cell(row=4, column=column, value=column)
    row = 5
    for index, line in enumerate(LINES):
        name, d, s, length, material, thick, lam, t_req, t_max, t_min, jacket, strands, valves, \
            supports = line
        values = [name, f"{d}×{str(s).replace('.', ',')}", length, material, thick, t_req,
                  t_max, t_min, jacket, strands, lam, valves, supports, "проверить трассу"]
        if index == 1:
            values[2] = "35,5"  # a number kept as text, with a decimal comma
            values[4] = "40"
        for column, value in enumerate(values, start=1):
            sheet.cell(row=row, column=column, value=value)
        row += 2 if index == 0 else 1  # an empty row after the first line
    wb.save(OUT / "openpyxl.xlsx")


def libreoffice(source, target_dir, filter_options=None):
    command = ["libreoffice", "--headless", "--norestore"]
    if filter_options:
        command.append(f"--infilter={filter_options}")
    command += ["--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", str(target_dir),
                str(source)]
    subprocess.run(command, check=True, capture_output=True)


def libreoffice_lists():
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        source = scratch / "libreoffice.csv"
        rows = [HEADERS_MIXED] + [list(line) for line in LINES]
        source.write_text("\n".join(csv_line(r, ",", False) for r in rows) + "\n",
                          encoding="utf-8")
        libreoffice(source, scratch, "CSV:44,34,76,1,,1033")
        shutil.copy(scratch / "libreoffice.xlsx", OUT / "libreoffice.xlsx")

        # Formulas written by openpyxl carry no results; LibreOffice computes and keeps them.
        wb = openpyxl.Workbook()
        notes = wb.active
        notes.title = "Пояснения"
        notes["A1"] = "Список на листе «Линии»"
        sheet = wb.create_sheet("Линии")
        sheet.append(["Наименование", "Dн, мм", "Толщина стенки трубы, мм", "Длина, мм",
                      "Материал", "Толщина, мм", "λ", "Температура поддержания, °C",
                      "Максимальная температура продукта, °C",
                      "Минимальная температура окружающей среды, °C", "Оболочка",
                      "Количество нитей на трубопроводе", "Задвижки", "Опоры, шт."])
        for row, line in enumerate(LINES, start=2):
            values = list(line)
            values[3] = f"={line[3]}*1000"
            if row == 2:
                values[7] = "=5*2"
            sheet.append(values)
        made = scratch / "formulas-source.xlsx"
        wb.save(made)
        converted = scratch / "converted"
        libreoffice(made, converted)
        shutil.copy(converted / "formulas-source.xlsx", OUT / "formulas.xlsx")


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
CONTENT_TYPES = (
    DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" '
    'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    "</Types>")
ROOT_RELS = (
    DECL + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = (
    DECL + f'<workbook xmlns="{MAIN}" xmlns:r="http://schemas.openxmlformats.org/'
    'officeDocument/2006/relationships"><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/>'
    "</sheets></workbook>")
WORKBOOK_RELS = (
    DECL + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')


def write_zip(name, sheet):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for part, data in [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                           ("xl/workbook.xml", WORKBOOK),
                           ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
                           ("xl/worksheets/sheet1.xml", sheet)]:
            info = zipfile.ZipInfo(part, date_time=STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data.encode("utf-8") if isinstance(data, str) else data)
    (OUT / name).write_bytes(buffer.getvalue())


def inline_list():
    def cell(value):
        if isinstance(value, str):
            return f'<c t="inlineStr"><is><t>{value}</t></is></c>'
        return f"<c><v>{value}</v></c>"

    header = "".join(cell(h) for h in HEADERS_RU)
    rows = [f'<row r="1">{header}</row>']
    for number, line in enumerate(LINES, start=2):
        cells = [cell(v) if v is not None else "" for v in line]
        if number == 2:
            # The name in two runs with a phonetic hint that is no part of the value.
            cells[0] = ('<c t="inlineStr"><is><r><t>Линия</t></r><r><rPr><b/></rPr>'
                        '<t xml:space="preserve"> 1</t></r><rPh sb="0" eb="1"><t>ЛИ</t></rPh>'
                        "</is></c>")
        if number == 3:
            cells[0] = '<c t="inlineStr"><is><t>Л-2 "подача"; ГВС</t></is></c>'
        if number == 4:
            cells[3] = '<c t="str"><f>7.25</f><v>7,25</v></c>'  # a text result
        rows.append(f'<row r="{number}">' + "".join(c or "<c/>" for c in cells) + "</row>")
    sheet = DECL + f'<worksheet xmlns="{MAIN}"><sheetData>{"".join(rows)}</sheetData></worksheet>'
    write_zip("inline.xlsx", sheet)


def bomb():
    padding = " " * (80 * 1024 * 1024)
    sheet = (DECL + f'<worksheet xmlns="{MAIN}"><sheetData><row r="1">'
             '<c t="inlineStr"><is><t>Наименование</t></is></c></row>'
             f"{padding}</sheetData></worksheet>")
    write_zip("zip_bomb.xlsx", sheet.encode("utf-8"))


def bad_rows():
    header = ["Наименование", "Dн×s, мм", "Длина, м", "Изоляция", "Температура поддержания, °C",
              "Макс. температура продукта, °C", "Количество нитей",
              "Максимальный коэффициент спиральности"]
    rows = [
        ["Хорошая", "57×3", "10", "Пенополиуретан", "20", "60", "1", "1"],
        ["Нулевая длина", "57×3", "0", "", "", "", "", ""],
        ["Не число", "57×3", "десять", "", "", "", "", ""],
        ["Хорошая", "57×3", "10", "", "", "", "", ""],
        ["Горячая", "57×3", "10", "", "70", "60", "", ""],
        ["Вата", "57×3", "10", "Вата", "", "", "", ""],
        ["Спираль", "57×3", "10", "", "", "", "2", "1,2"],
        ["Косая черта", "57/3", "10", "", "", "", "", ""],
        ["Без размера", "", "10", "", "", "", "", ""],
        ["Я" * 201, "57×3", "10", "", "", "", "", ""],
        ["Тонкая", "2×0,1", "10", "", "", "", "", ""],
    ]
    body = "\r\n".join(csv_line(r, ";", True) for r in [header] + rows) + "\r\n"
    (OUT / "bad_rows.csv").write_bytes(body.encode("utf-8"))


def running_metres():
    header = ["Наименование", "Ду, мм", "Dн, мм", "Длина, п.м.", "Изоляция",
              "Толщина изоляции, мм"]
    rows = [
        ["Т1-01", "50", "57", "125,5", "Минеральная вата", "50"],
        ["Т1-02", "80", "89", "40", "Пенополиуретан", "60"],
        ["Т1-03", "100", "108", "7,25", "Минеральная вата", "40"],
    ]
    body = "\r\n".join(";".join(r) for r in [header] + rows) + "\r\n"
    (OUT / "running_metres.csv").write_bytes(body.encode("utf-8"))


def no_list():
    book = openpyxl.Workbook()
    book.active.title = "Титул"
    book.active["A1"] = "Перечень обогреваемых трубопроводов"
    notes = book.create_sheet("Примечания")
    notes["A1"] = "Длины указаны в метрах"
    book.save(OUT / "no_list.xlsx")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_csv("utf8_bom_semicolon.csv", HEADERS_RU, ";", "utf-8", True, bom=True)
    write_csv("cp1251_semicolon.csv", HEADERS_RU, ";", "cp1251", True)
    write_csv("utf8_comma.csv", HEADERS_MIXED, ",", "utf-8", False, millimetres=True)
    write_csv("utf8_tab.csv", HEADERS_MIXED, "\t", "utf-8", False)
    write_csv("cp1251_tab.csv", HEADERS_RU, "\t", "cp1251", True, millimetres=True)
    openpyxl_list()
    libreoffice_lists()
    inline_list()
    bomb()
    bad_rows()
    running_metres()
    no_list()


if __name__ == "__main__":
    main()
