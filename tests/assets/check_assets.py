#!/usr/bin/python3
"""Checks the shipped templates and images against what the exports and the style sheet rely on.

    /usr/bin/python3 check_assets.py --assets DIR --generator FILE CHECK

CHECK is one of: ttr, spec_pipe, spec_roof, questionnaire, images, reproducible.
Prints every mismatch and exits with 1 when there is one.
"""

import argparse
import io
import os
import subprocess
import sys
import tempfile
import zipfile

ACCENT = (0x88, 0x04, 0x12)
COMPANY = "ООО «ВАЛМО РУС»"

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
    return condition


def expect_eq(actual, wanted, what):
    return expect(actual == wanted, f"{what}: {actual!r}, expected {wanted!r}")


# ---------------------------------------------------------------------------
# Workbooks


def load(path):
    import openpyxl

    return openpyxl.load_workbook(path)


def merged(ws):
    return [str(r) for r in ws.merged_cells.ranges]


def inside_merge(ws, row, col):
    return any(r.min_row <= row <= r.max_row and r.min_col <= col <= r.max_col for r in ws.merged_cells.ranges)


def check_print_setup(ws, title_rows):
    expect_eq(ws.page_setup.paperSize, 9, f"{ws.title}: paper size (A4)")
    expect_eq(ws.page_setup.orientation, "landscape", f"{ws.title}: orientation")
    expect(ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage,
           f"{ws.title}: fit to page is off")
    expect_eq((ws.page_setup.fitToWidth, ws.page_setup.fitToHeight), (1, 0), f"{ws.title}: fit to width")
    expect_eq(ws.print_title_rows, title_rows, f"{ws.title}: rows repeated on every page")


def grid_rules(ws):
    """(range, formula) of every conditional rule that draws cell borders."""
    found = []
    for cf in ws.conditional_formatting:
        for rule in cf.rules:
            border = rule.dxf.border if rule.dxf is not None else None
            sides = [border.left, border.right, border.top, border.bottom] if border is not None else []
            if sides and all(s is not None and s.style for s in sides):
                found.append((str(cf.sqref), list(rule.formula)))
    return found


TTR_ROW1 = {
    "A": "№ п/п", "B": "Участок", "C": "Наименование секций", "D": "Диаметр трубы, \nмм",
    "E": "Длина (высота), участка\nм", "F": "Кол-во задвижек", "G": "Кол-во \nопор", "H": "Кол-во фланцев",
    "I": "Кол-во спускников/воздушников", "J": "Теплоизоляция", "M": "Температура °С",
    "P": "Расчетные теплопотери участка, Вт", "Q": "Тип нагревательного кабеля",
    "R": "Мощность нагревательного кабеля, Вт/м", "S": "Расход кабеля, м/м", "T": "Мощность обогрева, Вт",
    "U": "Макс. длина секции,\nм", "V": "Стартовый ток, \nА/м", "W": "Длина секций,\nм",
}
TTR_ROW2 = {"J": "Тип", "K": "λ25,\nВт/м∙К", "L": "Толщина,\nмм", "M": "Требуемая", "N": "Окр. среды мин.",
            "O": "Макс. воздействия"}


def check_ttr(assets):
    wb = load(os.path.join(assets, "ТТР - Участок 1.xlsx"))
    expect_eq(wb.sheetnames, ["Лист1"], "calculation table: sheets")
    ws = wb.active
    expect_eq(ws.title, "Лист1", "calculation table: active sheet")
    for letter, text in TTR_ROW1.items():
        expect_eq(ws[f"{letter}1"].value, text, f"calculation table: {letter}1")
    for letter, text in TTR_ROW2.items():
        expect_eq(ws[f"{letter}2"].value, text, f"calculation table: {letter}2")
    wanted = {f"{c}1:{c}2" for c in "ABCDEFGHIPQRSTUVW"} | {"J1:L1", "M1:O1"}
    expect_eq(sorted(merged(ws)), sorted(wanted), "calculation table: merged ranges")
    sample = [ws.cell(row=3, column=c).value for c in range(1, 24)]
    expect(all(v not in (None, "") for v in sample), f"calculation table: sample row 3 has gaps: {sample}")
    expect_eq(ws["A3"].value, 1, "calculation table: A3")
    expect_eq(ws["C3"].value, "1.1", "calculation table: C3")
    expect(all(ws.cell(row=3, column=c).border.left.style for c in range(1, 24)),
           "calculation table: sample row without borders")
    expect_eq(ws.max_row, 3, "calculation table: last used row")
    expect_eq(ws.max_column, 23, "calculation table: last used column")
    # Written rows below the sample row get borders from a rule keyed on column A.
    rules = grid_rules(ws)
    expect(len(rules) == 1, f"calculation table: border rules {rules}")
    if rules:
        ref, formula = rules[0]
        expect(ref.startswith("A4:W") and int(ref[4:]) >= 10002, f"calculation table: rule range {ref}")
        expect(len(formula) == 1 and "$A4" in formula[0], f"calculation table: rule formula {formula}")
    for letter in TTR_ROW1:
        expect(ws.column_dimensions[letter].alignment.vertical == "center",
               f"calculation table: column {letter} has no alignment for added rows")
    check_print_setup(ws, "$1:$2")


SPEC_HEADER = ["№", "Наименование", "артикул", "производитель", "Ед. изм", "Кол-во", "Цена с НДС", "Сумма с НДС",
               "Цена с НДС", "Сумма с НДС"]
SECTION_TEXTS = ["Раздел №1. Система электрообогрева", "Раздел №2. Подсистема крепления",
                 "Раздел №3. Дополнительно"]
TOTAL_TEXTS = ["ИТОГО по разделу №1 с НДС:", "ИТОГО с НДС по разделу №2 с НДС"]
# The cells each total's label is merged over, in columns of its row.
TOTAL_LABEL_COLUMNS = [("B", "H"), ("C", "H")]


def find_section(ws, text):
    """The exports' lookup: first row with a text cell containing `text`, columns up to 20."""
    for row in range(1, ws.max_row + 1):
        for col in range(1, min(ws.max_column, 20) + 1):
            value = ws.cell(row=row, column=col).value
            if isinstance(value, str) and text in value:
                return row
    return None


def check_spec(path, headings, totals, capacity):
    """headings: rows of the three section headings; totals: the two total rows;
    capacity: how many rows the export fills at most in sections 1 and 2."""
    name = os.path.basename(path)
    wb = load(path)
    expect_eq(wb.sheetnames, ["СО"], f"{name}: sheets")
    ws = wb.active
    title_block = [ws.cell(row=r, column=c).value for r in (1, 2) for c in range(1, 12)]
    expect(any(isinstance(v, str) and v.startswith("Спецификация") for v in title_block), f"{name}: no title")
    expect(COMPANY in title_block, f"{name}: no company name in rows 1-2")
    expect_eq([ws.cell(row=3, column=c).value for c in range(2, 12)], SPEC_HEADER, f"{name}: header row 3")

    found = [find_section(ws, f"Раздел №{i}") for i in (1, 2, 3)]
    expect_eq(found, list(headings), f"{name}: section heading rows")
    for row, text in zip(headings, SECTION_TEXTS):
        expect_eq(ws[f"B{row}"].value, text, f"{name}: B{row}")
        expect(ws[f"B{row}"].font.b, f"{name}: heading in row {row} is not bold")
    # Merges below the title block: each heading over B:I, each total label up to H.
    wanted = {f"B{row}:I{row}" for row in headings}
    wanted |= {f"{a}{row}:{b}{row}" for row, (a, b) in zip(totals, TOTAL_LABEL_COLUMNS)}
    below_title = {str(r) for r in ws.merged_cells.ranges if r.min_row >= 3}
    expect_eq(sorted(below_title), sorted(wanted), f"{name}: merged ranges from row 3")

    for index, total in enumerate(totals):
        first, last = headings[index] + 1, total - 1
        # The export writes up to the row above the next heading: the total row must be that row,
        # and the rows above it must hold everything the export can put into the section.
        expect_eq(total, headings[index + 1] - 1, f"{name}: total of section {index + 1}")
        expect_eq(last - first + 1, capacity[index], f"{name}: rows for items of section {index + 1}")
        label = f"{TOTAL_LABEL_COLUMNS[index][0]}{total}"
        expect_eq(ws[label].value, TOTAL_TEXTS[index], f"{name}: {label}")
        expect_eq(ws[f"I{total}"].value, f"=SUM(I{first}:I{last})", f"{name}: I{total}")
        expect_eq(ws[f"K{total}"].value, f"=SUM(K{first}:K{last})", f"{name}: K{total}")
        for row in range(first, last + 1):
            expect(all(ws.cell(row=row, column=c).value is None for c in range(2, 8)),
                   f"{name}: row {row} is not empty in B-G")
            expect(ws[f"C{row}"].border.left.style is not None, f"{name}: item row {row} has no borders")

    # Section 3: the 51 rows after its heading are free, with borders drawn once they are filled.
    r3 = headings[2]
    rows3 = range(r3 + 1, r3 + 52)
    expect_eq(ws.max_row, r3, f"{name}: last used row")
    rules = grid_rules(ws)
    expect_eq([ref for ref, _ in rules], [f"B{r3 + 1}:K{r3 + 51}"], f"{name}: border rule of section 3")
    if rules:
        expect(f"$C{r3 + 1}" in rules[0][1][0], f"{name}: border rule formula {rules[0][1]}")

    # A merge over a writable cell would send the export's value to another cell.
    writable = [r for i in range(2) for r in range(headings[i] + 1, totals[i])] + list(rows3)
    clashes = [(r, c) for r in writable for c in range(2, 8) if inside_merge(ws, r, c)]
    expect_eq(clashes, [], f"{name}: merged cells where the export writes")
    check_print_setup(ws, "$3:$3")


# ---------------------------------------------------------------------------
# Questionnaire

DEG = "°\u0421"
LABELS = [
    "Наименование:", "Диаметр: ", "Длина:", "Толщина стенки:", "Теплоизоляция:", "Толщина теплоизоляции:",
    "Коэффициент теплопроводности:", "Методика расчёта теплопотерь:", "Скорость ветра:", "Покрытие изоляции:",
    "Требуемая температура продукта:",
    "Максимально допустимая температура продукта:", "Минимальная температура окружающей среды:",
    "Максимальная температура окружающей среды:", "Пропарка:", "Минимальная температура включения:",
    "Требуемая оболочка:", "Коэффициент запаса:", "Количество нитей:", "2 нити одним проходом:",
    "Коэффициент спиральности:", "Глубина прокладки в грунте:", "Задвижки/арматура:", "Опоры:", "Фланцы:",
    "Спускники:",
]
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def effective_font(paragraph, run):
    """Font name and size of a run, resolved through its paragraph's style chain."""
    name = run.font.name
    size = run.font.size
    style = paragraph.style
    while style is not None and (name is None or size is None):
        name = name or style.font.name
        size = size or style.font.size
        style = style.base_style
    return name, size.pt if size is not None else None


def check_questionnaire(assets):
    import docx
    from docx.enum.text import WD_ALIGN_PARAGRAPH
    from docx.shared import Mm

    path = os.path.join(assets, "Опросный лист - Участок 1.docx")
    doc = docx.Document(path)
    normal = doc.styles["Normal"]
    expect_eq((normal.font.name, normal.font.size.pt if normal.font.size else None), ("Times New Roman", 14.0),
              "questionnaire: Normal style font")
    expect_eq(len(doc.tables), 1, "questionnaire: tables")
    if not doc.tables:
        return
    table = doc.tables[0]
    expect_eq((len(table.rows), len(table.columns)), (27, 2), "questionnaire: table size")
    title = table.rows[0].cells
    expect(title[0]._tc is title[1]._tc, "questionnaire: title row does not span the table")
    expect_eq(title[0].text, "Опросный лист", "questionnaire: title")
    expect_eq([r.cells[0].text for r in table.rows[1:]], LABELS, "questionnaire: labels")
    values = [r.cells[1].text for r in table.rows[1:]]
    expect(all(v.strip() for v in values), f"questionnaire: empty sample values {values}")
    expect_eq(values[6], "0,050 Вт/м*" + DEG, "questionnaire: conductivity sample")

    for row in table.rows:
        for cell in row.cells:
            for p in cell.paragraphs:
                centred = p.alignment == WD_ALIGN_PARAGRAPH.CENTER or (
                    p.alignment is None and normal.paragraph_format.alignment == WD_ALIGN_PARAGRAPH.CENTER)
                expect(centred, f"questionnaire: {p.text!r} is not centred")
                for run in p.runs:
                    expect(run._r.find(f"{W}rPr/{W}rFonts") is None and run._r.find(f"{W}rPr/{W}sz") is None,
                           f"questionnaire: run {run.text!r} sets its own font")
                    expect_eq(effective_font(p, run), ("Times New Roman", 14.0), f"questionnaire: font of {run.text!r}")

    # A value as the export writes it: the runs replaced by one plain run.
    target = table.rows[2].cells[1].paragraphs[0]
    for r in list(target._p.findall(f"{W}r")):
        target._p.remove(r)
    target.add_run("219 мм")
    buf = io.BytesIO()
    doc.save(buf)
    again = docx.Document(io.BytesIO(buf.getvalue()))
    p = again.tables[0].rows[2].cells[1].paragraphs[0]
    expect_eq([r.text for r in p.runs], ["219 мм"], "questionnaire: replaced value")
    expect_eq(effective_font(p, p.runs[0]), ("Times New Roman", 14.0), "questionnaire: font of a written value")
    expect_eq(p.alignment, WD_ALIGN_PARAGRAPH.CENTER, "questionnaire: written value alignment")

    section = doc.sections[0]
    expect_eq((round(section.page_width / Mm(1)), round(section.page_height / Mm(1))), (210, 297),
              "questionnaire: page size")
    check_questionnaire_fits_page(doc)
    header = section.header
    blips = header._element.findall(".//{http://schemas.openxmlformats.org/drawingml/2006/main}blip")
    expect_eq(len(blips), 1, "questionnaire: pictures in the page header")
    if blips:
        rid = blips[0].get("{http://schemas.openxmlformats.org/officeDocument/2006/relationships}embed")
        blob = header.part.related_parts[rid].blob
        with open(os.path.join(assets, "logo.png"), "rb") as f:
            expect(blob == f.read(), "questionnaire: header picture is not logo.png")


# The longest value text the export can write into a row, where it is longer than the sample:
# the standard method, the widest cladding and insulation names, a corrected strand count and
# spiral factor.
WIDEST_VALUES = {
    "Теплоизоляция:": "Маты из стекловолокна",
    "Методика расчёта теплопотерь:": "IEEE 515 / IEC 60079-30-2",
    "Скорость ветра:": "12,5 м/с",
    "Покрытие изоляции:": "Окрашенный металл / пластик",
    "Количество нитей:": "2 (введено: 1)",
    "Коэффициент спиральности:": "1,35 (введено: 1,5)",
}
# Where Times New Roman is missing LibreOffice sets the form in DejaVu Serif, which is wider and
# has taller lines: what fits in it fits in Times New Roman as well.
WIDE_SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
WIDE_SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"


def twips(element, attribute, default=0):
    return int(element.get(W + attribute, default)) if element is not None else default


def line_count(text, font, width_pt, size_pt):
    """Lines of `text` broken at spaces into `width_pt` (hyphens never break it here, so the
    count is never below what a word processor makes of it)."""
    lines, current = 1, ""
    for word in text.split():
        trial = f"{current} {word}" if current else word
        if current and font.getlength(trial) * size_pt / 1000 > width_pt:
            lines += 1
            trial = word
        current = trial
    return lines


def check_questionnaire_fits_page(doc):
    """The table with the widest values, the page header and the closing paragraph on one page."""
    from PIL import ImageFont

    book, bold = ImageFont.truetype(WIDE_SERIF, 1000), ImageFont.truetype(WIDE_SERIF_BOLD, 1000)
    ascent, descent = book.getmetrics()
    size = 14.0
    line = (ascent + descent) / 1000 * size

    body = doc.element.body
    margins = body.find(f"{W}sectPr/{W}pgMar")
    page = body.find(f"{W}sectPr/{W}pgSz")
    tbl = body.find(f"{W}tbl")
    padding = tbl.find(f"{W}tblPr/{W}tblCellMar")
    pad_v = (twips(padding.find(f"{W}top"), "w") + twips(padding.find(f"{W}bottom"), "w")) / 20
    pad_h = (twips(padding.find(f"{W}left"), "w") + twips(padding.find(f"{W}right"), "w")) / 20
    columns = [twips(c, "w") / 20 for c in tbl.findall(f"{W}tblGrid/{W}gridCol")]
    rule = twips(tbl.find(f"{W}tblPr/{W}tblBorders/{W}insideH"), "sz") / 8

    # The header paragraph: the logo, its spacing after and its bottom rule.
    header = doc.sections[0].header._element
    extent = header.find(".//{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}extent")
    header_p = header.find(f"{W}p/{W}pPr")
    rule_below = header_p.find(f"{W}pBdr/{W}bottom")
    header_h = (int(extent.get("cy")) / 12700 + twips(header_p.find(f"{W}spacing"), "after") / 20
                + twips(rule_below, "space") + twips(rule_below, "sz") / 8)
    top = max(twips(margins, "top"), twips(margins, "header")) / 20
    top = max(top, twips(margins, "header") / 20 + header_h)
    room = twips(page, "h") / 20 - top - twips(margins, "bottom") / 20

    used = rule
    rows = tbl.findall(f"{W}tr")
    for i, row in enumerate(rows):
        cells = row.findall(f"{W}tc")
        texts = ["".join(t.text or "" for t in c.iter(f"{W}t")) for c in cells]
        if i and len(texts) == 2:
            texts[1] = max(texts[1], WIDEST_VALUES.get(texts[0], ""), key=len)
        widths = columns if len(cells) == len(columns) else [sum(columns)]
        font = bold if i == 0 else book
        lines = max(line_count(t, font, w - pad_h, size) for t, w in zip(texts, widths))
        least = twips(row.find(f"{W}trPr/{W}trHeight"), "val") / 20
        used += max(least, lines * line + pad_v) + rule
    closing = body.findall(f"{W}p")[-1]
    exact = closing.find(f"{W}pPr/{W}spacing")
    used += twips(exact, "line") / 20 if exact is not None and exact.get(W + "lineRule") == "exact" else line
    expect(used <= room, f"questionnaire: the table needs {used:.0f} pt, the page has {room:.0f} pt")


# ---------------------------------------------------------------------------
# Images


def stray_colours(img):
    """Colours other than the accent colour among the visible pixels (edges included)."""
    return {p[:3] for p in img.getdata() if p[3] > 0} - {ACCENT}


def check_images(assets):
    from PIL import Image

    def open_rgba(name):
        img = Image.open(os.path.join(assets, name))
        expect_eq(img.format, "PNG", f"{name}: format")
        expect_eq(img.mode, "RGBA", f"{name}: mode")
        return img.convert("RGBA")

    check = open_rgba("check-mark.png")
    expect_eq(check.size, (980, 980), "check-mark.png: size")
    expect_eq(check.getpixel((0, 0))[3], 0, "check-mark.png: corner not transparent")
    expect_eq(stray_colours(check), set(), "check-mark.png: colours besides the accent")
    # Shown in a 16 x 16 indicator: enough of the mark must survive the scaling.
    small = check.resize((16, 16), Image.LANCZOS)
    strong = sum(1 for p in small.getdata() if p[3] > 160)
    expect(strong >= 20, f"check-mark.png: only {strong} solid pixels at 16 x 16")

    logo = open_rgba("logo.png")
    w, h = logo.size
    expect(w >= 300 and 2 <= w / h <= 4, f"logo.png: size {logo.size}")
    expect_eq(logo.getpixel((0, 0))[3], 0, "logo.png: corner not transparent")
    expect_eq(stray_colours(logo), set(), "logo.png: colours besides the accent")
    box = logo.getbbox()
    expect(box is not None and box[0] > 0 and box[1] > 0 and box[2] < w and box[3] < h,
           f"logo.png: no margins around the mark {box}")

    down = open_rgba("arrow-down.png")
    up = open_rgba("arrow-up.png")
    expect(down.size == up.size and down.size[0] == down.size[1] and 16 <= down.size[0] <= 64,
           f"arrows: sizes {down.size} {up.size}")
    for name, img in (("arrow-down.png", down), ("arrow-up.png", up)):
        expect_eq(stray_colours(img), set(), f"{name}: colours besides the accent")
    # The down arrow is wide at the top and pointed at the bottom; the up arrow its mirror image.
    half = down.size[1] // 2
    alpha = down.getchannel("A")
    top = sum(alpha.crop((0, 0, down.size[0], half)).getdata())
    bottom = sum(alpha.crop((0, half, down.size[0], down.size[1])).getdata())
    expect(top > 1.5 * bottom, f"arrow-down.png does not point down ({top} over {bottom})")
    mirrored = down.transpose(Image.FLIP_TOP_BOTTOM).getchannel("A")
    diff = max(abs(a - b) for a, b in zip(mirrored.getdata(), up.getchannel("A").getdata()))
    expect(diff <= 8, f"arrow-up.png is not arrow-down.png upside down (alpha differs by {diff})")


# ---------------------------------------------------------------------------
# Reproducibility


def check_reproducible(assets, generator):
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([sys.executable, generator, "--out", out], capture_output=True, text=True)
        if not expect(run.returncode == 0, f"generator failed: {run.stderr}"):
            return
        made = sorted(os.listdir(out))
        shipped = sorted(n for n in os.listdir(assets) if not n.startswith("."))
        expect_eq(made, shipped, "generated file names")
        for name in made:
            with open(os.path.join(out, name), "rb") as a, open(os.path.join(assets, name), "rb") as b:
                expect(a.read() == b.read(), f"{name}: generated bytes differ from the committed file")
            if name.endswith((".xlsx", ".docx")):
                with zipfile.ZipFile(os.path.join(out, name)) as zf:
                    times = {i.date_time for i in zf.infolist()}
                    expect_eq(len(times), 1, f"{name}: zip entry timestamps")


def check_written(folder):
    """Templates filled by the program's own OOXML layer (see test_assets.cpp): the values are
    there, they show in the template's look, and the totals are recomputed on opening."""
    import docx
    from docx.enum.text import WD_ALIGN_PARAGRAPH

    doc = docx.Document(os.path.join(folder, "questionnaire.docx"))
    p = doc.tables[0].rows[2].cells[1].paragraphs[0]
    expect_eq([r.text for r in p.runs], ["219 мм"], "written questionnaire: value runs")
    expect_eq(effective_font(p, p.runs[0]), ("Times New Roman", 14.0), "written questionnaire: value font")
    expect_eq(p.alignment, WD_ALIGN_PARAGRAPH.CENTER, "written questionnaire: value alignment")

    wb = load(os.path.join(folder, "ttr.xlsx"))
    ws = wb["Лист1"]
    expect_eq([ws.cell(4, c).value for c in (1, 2, 3)], ["Участок 7", 12.5, "33ТЛКЛ2-ВТ"],
              "written calculation table: row 4")
    for c in range(1, 4):
        written, sample = ws.cell(4, c), ws.cell(3, c)
        expect_eq((written.alignment.horizontal, written.alignment.vertical, written.alignment.wrap_text,
                   written.font.name, written.font.sz),
                  (sample.alignment.horizontal, sample.alignment.vertical, sample.alignment.wrap_text,
                   sample.font.name, sample.font.sz),
                  f"written calculation table: look of {written.coordinate}")
    ranges = [str(r.sqref) for r in ws.conditional_formatting]
    expect(any("4" in r for r in ranges), f"written calculation table: conditional format lost {ranges}")
    expect(bool(wb.calculation.fullCalcOnLoad), "written calculation table: full recalculation on load")

    wb = load(os.path.join(folder, "spec.xlsx"))
    ws = wb["СО"]
    expect_eq((ws["C5"].value, ws["G5"].value), ("Кабель 33ТЛКЛ2-ВТ", 120.0), "written specification: item")
    expect_eq(ws["B16"].value, TOTAL_TEXTS[0], "written specification: total label")
    expect(str(ws["I16"].value).startswith("="), "written specification: total formula kept")


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--written", help="folder of templates filled by the OOXML layer")
    parser.add_argument("check", choices=["ttr", "spec_pipe", "spec_roof", "questionnaire", "images",
                                          "reproducible", "written"])
    args = parser.parse_args(argv)
    a = args.assets
    if args.check == "ttr":
        check_ttr(a)
    elif args.check == "spec_pipe":
        check_spec(os.path.join(a, "Спецификация - Участок 1.xlsx"), (4, 17, 23), (16, 22), (11, 4))
    elif args.check == "spec_roof":
        check_spec(os.path.join(a, "Спецификация-кровля - Участок 1.xlsx"), (4, 17, 28), (16, 27), (11, 9))
    elif args.check == "questionnaire":
        check_questionnaire(a)
    elif args.check == "images":
        check_images(a)
    elif args.check == "written":
        check_written(args.written)
    else:
        check_reproducible(a, args.generator)
    for message in failures:
        print("FAIL:", message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
