#!/usr/bin/python3
"""Builds the files shipped in assets/: the four document templates and the images.

Run with Debian's interpreter (python3-openpyxl, python3-pil, fonts-dejavu-core):

    /usr/bin/python3 tools/make_assets.py [--out DIR] [--only NAME ...]

The output is reproducible: every zip entry and every document property carries
one fixed timestamp and entries are written in a fixed order, so two runs give
the same bytes. Neither building nor running the program needs this script.
"""

import argparse
import datetime
import io
import math
import os
import sys
import zipfile
from xml.sax.saxutils import escape

from PIL import Image, ImageDraw, ImageFont

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ACCENT = (0x88, 0x04, 0x12)
ACCENT_HEX = "880412"
COMPANY = "ООО «ВАЛМО РУС»"

# One timestamp for zip entries and document properties.
FIXED_TIME = (2024, 1, 1, 0, 0, 0)
FIXED_ISO = "2024-01-01T00:00:00Z"

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_BOOK = os.path.join(FONT_DIR, "DejaVuSans.ttf")

TTR_NAME = "ТТР - Участок 1.xlsx"
SPEC_PIPE_NAME = "Спецификация - Участок 1.xlsx"
SPEC_ROOF_NAME = "Спецификация-кровля - Участок 1.xlsx"
QUESTIONNAIRE_NAME = "Опросный лист - Участок 1.docx"


# ---------------------------------------------------------------------------
# Reproducible zip packages


def write_package(entries):
    """Zips (name, bytes) pairs in the given order with fixed metadata."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            zf.writestr(info, data, compresslevel=9)
    return buf.getvalue()


def repack(data, replace=None):
    """Rewrites a package with fixed metadata; `replace` maps entry names to new bytes."""
    replace = replace or {}
    with zipfile.ZipFile(io.BytesIO(data)) as zf:
        entries = [(i.filename, replace.get(i.filename, zf.read(i.filename))) for i in zf.infolist()]
    return write_package(entries)


def core_properties(title, subject=""):
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
        'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
        f"<dc:title>{escape(title)}</dc:title>"
        f"<dc:subject>{escape(subject)}</dc:subject>"
        f"<dc:creator>{escape(COMPANY)}</dc:creator>"
        f"<cp:lastModifiedBy>{escape(COMPANY)}</cp:lastModifiedBy>"
        f'<dcterms:created xsi:type="dcterms:W3CDTF">{FIXED_ISO}</dcterms:created>'
        f'<dcterms:modified xsi:type="dcterms:W3CDTF">{FIXED_ISO}</dcterms:modified>'
        "</cp:coreProperties>"
    ).encode("utf-8")


# ---------------------------------------------------------------------------
# Images


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def supersampled(size, scale, paint):
    """Paints a coverage mask `scale` times larger, scales it down for smooth edges and uses
    it as the alpha of a plain accent-coloured image, so edges carry no stray colours."""
    w, h = size
    mask = Image.new("L", (w * scale, h * scale), 0)
    paint(ImageDraw.Draw(mask), scale)
    img = Image.new("RGBA", (w, h), ACCENT + (0,))
    img.putalpha(mask.resize((w, h), Image.LANCZOS))
    return img


def make_logo():
    """The word mark: "ВАЛМО" heavy, "РУС" light, an accent rule with a gap under it."""
    w, h = 720, 240
    scale = 4
    colour = 255

    def paint(draw, s):
        left_word, right_word = "ВАЛМО", "РУС"
        # Size the type so that the word mark is 600 px wide, leaving 60 px margins.
        ref = 100 * s
        ref_width = (
            draw.textlength(left_word, font=ImageFont.truetype(FONT_BOLD, ref))
            + 0.25 * ref
            + draw.textlength(right_word, font=ImageFont.truetype(FONT_BOOK, ref))
        )
        px = round(ref * 600 * s / ref_width)
        bold = ImageFont.truetype(FONT_BOLD, px)
        book = ImageFont.truetype(FONT_BOOK, px)
        gap = 0.25 * px
        lw = draw.textlength(left_word, font=bold)
        rw = draw.textlength(right_word, font=book)
        total = lw + gap + rw
        x0 = (w * s - total) / 2
        cap = -bold.getbbox("В", anchor="ls")[1]
        rule_gap, rule = 0.16 * px, 0.09 * px
        block = cap + rule_gap + rule
        baseline = (h * s - block) / 2 + cap
        draw.text((x0, baseline), left_word, font=bold, fill=colour, anchor="ls")
        draw.text((x0 + lw + gap, baseline), right_word, font=book, fill=colour, anchor="ls")
        # Rule under the word mark, interrupted under the gap between the words.
        top, bottom = baseline + rule_gap, baseline + rule_gap + rule
        draw.rectangle([x0, top, x0 + lw, bottom], fill=colour)
        draw.rectangle([x0 + lw + gap, top, x0 + total, bottom], fill=colour)

    return png_bytes(supersampled((w, h), scale, paint))


def make_check_mark():
    """A heavy check mark; the stroke stays about 2.5 px wide when shown at 16 x 16."""
    size = 980
    scale = 2
    colour = 255
    points = [(0.17, 0.53), (0.41, 0.77), (0.84, 0.26)]
    stroke = 0.155

    def paint(draw, s):
        px = [(x * size * s, y * size * s) for x, y in points]
        width = stroke * size * s
        draw.line(px, fill=colour, width=round(width), joint="curve")
        r = width / 2
        for x, y in (px[0], px[-1]):
            draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)

    return png_bytes(supersampled((size, size), scale, paint))


def make_arrow(up):
    """A solid triangle, legible at the 12 and 14 px the style sheet draws it at."""
    size = 48
    scale = 8
    colour = 255
    half_width, height = 0.34, 0.36
    top = 0.5 - height / 2
    bottom = 0.5 + height / 2

    def paint(draw, s):
        k = size * s
        if up:
            tri = [(0.5 * k, top * k), ((0.5 + half_width) * k, bottom * k), ((0.5 - half_width) * k, bottom * k)]
        else:
            tri = [((0.5 - half_width) * k, top * k), ((0.5 + half_width) * k, top * k), (0.5 * k, bottom * k)]
        draw.polygon(tri, fill=colour)

    return png_bytes(supersampled((size, size), scale, paint))


# ---------------------------------------------------------------------------
# Workbooks

from openpyxl import Workbook  # noqa: E402
from openpyxl.formatting.rule import FormulaRule  # noqa: E402
from openpyxl.styles import Alignment, Border, Font, NamedStyle, PatternFill, Side  # noqa: E402
from openpyxl.styles.differential import DifferentialStyle  # noqa: E402
from openpyxl.utils import get_column_letter  # noqa: E402
from openpyxl.utils.indexed_list import IndexedList  # noqa: E402
from openpyxl.worksheet.properties import PageSetupProperties  # noqa: E402

XL_FONT = "Arial"
XL_SIZE = 10
THIN = Side(style="thin", color="FF000000")
GRID = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
HEADER_FILL = PatternFill("solid", fgColor="FFF3DDE0")
SECTION_FILL = PatternFill("solid", fgColor="FFFAF0F2")
TOTAL_FILL = PatternFill("solid", fgColor="FFF2F2F2")
MONEY = "#,##0.00"

# Rows the calculation table can grow to: the exports write one row per heating section.
TTR_LAST_ROW = 10002
TTR_HEADERS = [
    ("A", "№ п/п"),
    ("B", "Участок"),
    ("C", "Наименование секций"),
    ("D", "Диаметр трубы, \nмм"),
    ("E", "Длина (высота), участка\nм"),
    ("F", "Кол-во задвижек"),
    ("G", "Кол-во \nопор"),
    ("H", "Кол-во фланцев"),
    ("I", "Кол-во спускников/воздушников"),
    ("J", "Теплоизоляция"),
    ("M", "Температура °С"),
    ("P", "Расчетные теплопотери участка, Вт"),
    ("Q", "Тип нагревательного кабеля"),
    ("R", "Мощность нагревательного кабеля, Вт/м"),
    ("S", "Расход кабеля, м/м"),
    ("T", "Мощность обогрева, Вт"),
    ("U", "Макс. длина секции,\nм"),
    ("V", "Стартовый ток, \nА/м"),
    ("W", "Длина секций,\nм"),
]
TTR_SUBHEADERS = [
    ("J", "Тип"),
    ("K", "λ25,\nВт/м∙К"),
    ("L", "Толщина,\nмм"),
    ("M", "Требуемая"),
    ("N", "Окр. среды мин."),
    ("O", "Макс. воздействия"),
]
TTR_WIDTHS = {
    "A": 6, "B": 26, "C": 15, "D": 10, "E": 12, "F": 10, "G": 9, "H": 10, "I": 26,
    "J": 18, "K": 10, "L": 11, "M": 12, "N": 11, "O": 12, "P": 15, "Q": 17, "R": 17,
    "S": 10, "T": 11, "U": 11, "V": 12, "W": 10,
}
# One section of a 25 m pipe: what the export writes into a row.
TTR_SAMPLE = [
    1, "Участок 1", "1.1", 108, 25.0, 2, 10, 4, 1, "Минеральная вата", 0.05, 50,
    5.0, -40.0, 150.0, 400.0, "33ТЛКЛ2-ВТ", 33.0, 1.0, 858.0, 195.0, 0.16, 26.0,
]
TTR_TEXT_COLUMNS = {"B", "J", "Q"}


def font(bold=False, size=XL_SIZE, colour=None, italic=False):
    return Font(name=XL_FONT, size=size, bold=bold, italic=italic, color=colour, family=2)


def new_workbook(title):
    """A workbook whose default cell font is the one the forms use."""
    wb = Workbook()
    base = font()
    wb._fonts = IndexedList([base])
    normal = NamedStyle(name="Normal", font=base, builtinId=0)
    wb._named_styles[0] = normal
    wb.properties.title = title
    wb.properties.creator = COMPANY
    wb.properties.lastModifiedBy = COMPANY
    fixed = datetime.datetime(*FIXED_TIME)
    wb.properties.created = fixed
    wb.properties.modified = fixed
    return wb


def print_setup(ws, title_rows, landscape=True):
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.orientation = "landscape" if landscape else "portrait"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
    ws.print_options.horizontalCentered = True
    ws.page_margins.left = ws.page_margins.right = 0.4
    ws.page_margins.top = ws.page_margins.bottom = 0.6
    ws.page_margins.header = ws.page_margins.footer = 0.3
    ws.print_title_rows = title_rows
    ws.oddFooter.left.text = COMPANY
    ws.oddFooter.left.size = 8
    ws.oddFooter.right.text = "Лист &P из &N"
    ws.oddFooter.right.size = 8


def styled(cell, value=None, *, bold=False, fill=None, border=GRID, h="center", wrap=True, fmt=None,
           size=XL_SIZE, colour=None):
    if value is not None:
        cell.value = value
    cell.font = font(bold=bold, size=size, colour=colour)
    cell.alignment = Alignment(horizontal=h, vertical="center", wrap_text=wrap, indent=1 if h != "center" else 0)
    if border is not None:
        cell.border = border
    if fill is not None:
        cell.fill = fill
    if fmt is not None:
        cell.number_format = fmt
    return cell


def merge_styled(ws, ref, value, **kw):
    """Styles every cell of a merged range, so borders and fills cover all of it."""
    ws.merge_cells(ref)
    first = True
    for row in ws[ref]:
        for cell in row:
            styled(cell, value if first else None, **kw)
            first = False


def grid_when_filled(ws, ref, key_cell):
    """Borders for rows the exports fill in; empty rows keep a clean sheet."""
    dxf = DifferentialStyle(border=GRID)
    ws.conditional_formatting.add(ref, FormulaRule(formula=[f'LEN({key_cell})>0'], border=dxf.border))


def column_style(ws, letter, h="center", fmt=None):
    """Alignment for cells the exports add below the styled rows."""
    dim = ws.column_dimensions[letter]
    dim.font = font()
    dim.alignment = Alignment(horizontal=h, vertical="center", wrap_text=True, indent=1 if h != "center" else 0)
    if fmt is not None:
        dim.number_format = fmt


def save_workbook(wb, title):
    buf = io.BytesIO()
    wb.save(buf)
    return repack(buf.getvalue(), {"docProps/core.xml": core_properties(title)})


def make_ttr(_products):
    wb = new_workbook("ТТР")
    ws = wb.active
    ws.title = "Лист1"
    last_col = 23
    for letter, width in TTR_WIDTHS.items():
        ws.column_dimensions[letter].width = width
        column_style(ws, letter, h="left" if letter in TTR_TEXT_COLUMNS else "center")
    header = dict(bold=True, fill=HEADER_FILL)
    for letter, text in TTR_HEADERS:
        if letter == "J":
            merge_styled(ws, "J1:L1", text, **header)
        elif letter == "M":
            merge_styled(ws, "M1:O1", text, **header)
        else:
            merge_styled(ws, f"{letter}1:{letter}2", text, **header)
    for letter, text in TTR_SUBHEADERS:
        styled(ws[f"{letter}2"], text, **header)
    for col, value in enumerate(TTR_SAMPLE, start=1):
        letter = get_column_letter(col)
        styled(ws.cell(row=3, column=col), value, h="left" if letter in TTR_TEXT_COLUMNS else "center")
    ws.row_dimensions[1].height = 54
    ws.row_dimensions[2].height = 42
    grid_when_filled(ws, f"A4:{get_column_letter(last_col)}{TTR_LAST_ROW}", "$A4")
    ws.freeze_panes = "A3"
    print_setup(ws, "$1:$2")
    return save_workbook(wb, "ТТР")


# Layout of a specification form: (first data row, data rows, total text) per section.
SPEC_COLUMNS = {"A": 2, "B": 5, "C": 54, "D": 28, "E": 24, "F": 8, "G": 9, "H": 13, "I": 14, "J": 13, "K": 14}
SPEC_HEADER = ["№", "Наименование", "артикул", "производитель", "Ед. изм", "Кол-во",
               "Цена с НДС", "Сумма с НДС", "Цена с НДС", "Сумма с НДС"]
SPEC_ALIGN = {"B": "center", "C": "left", "D": "left", "E": "left", "F": "center", "G": "center",
              "H": "right", "I": "right", "J": "right", "K": "right"}
SECTION_TITLES = ["Раздел №1. Система электрообогрева", "Раздел №2. Подсистема крепления",
                  "Раздел №3. Дополнительно"]
TOTAL_TITLES = ["ИТОГО по разделу №1 с НДС:", "ИТОГО с НДС по разделу №2 с НДС"]
# Column where each total's label begins; the label is merged through column H.
TOTAL_LABEL_FROM = ["B", "C"]
SECTION3_ROWS = 51


def make_specification(subtitle, section_rows):
    """A bill-of-materials form: header in row 3, three sections, totals after the first two."""
    wb = new_workbook("Спецификация")
    ws = wb.active
    ws.title = "СО"
    for letter, width in SPEC_COLUMNS.items():
        ws.column_dimensions[letter].width = width
        if letter != "A":
            column_style(ws, letter, h=SPEC_ALIGN[letter], fmt=MONEY if letter in "HIJK" else None)

    merge_styled(ws, "B1:K1", f"Спецификация. {subtitle}", bold=True, size=14, colour="FF" + ACCENT_HEX,
                 border=None, h="center")
    merge_styled(ws, "B2:G2", COMPANY, bold=True, border=None, h="left", wrap=False)
    merge_styled(ws, "H2:I2", "Оборудование и материалы", bold=True, fill=HEADER_FILL)
    merge_styled(ws, "J2:K2", "Монтажные работы", bold=True, fill=HEADER_FILL)
    ws.row_dimensions[1].height = 24
    ws.row_dimensions[2].height = 18
    for col, text in enumerate(SPEC_HEADER, start=2):
        styled(ws.cell(row=3, column=col), text, bold=True, fill=HEADER_FILL)
    ws.row_dimensions[3].height = 30

    row = 4
    for index, title in enumerate(SECTION_TITLES):
        # The heading spans the columns up to the materials' total; the two work columns keep
        # their own cells.
        merge_styled(ws, f"B{row}:I{row}", title, bold=True, fill=SECTION_FILL, h="left")
        for letter in "JK":
            styled(ws[f"{letter}{row}"], bold=True, fill=SECTION_FILL)
        ws.row_dimensions[row].height = 18
        row += 1
        if index == 2:
            # The last section takes as many rows as the project has further cable marks:
            # its rows get their borders when filled.
            grid_when_filled(ws, f"B{row}:K{row + SECTION3_ROWS - 1}", f"$C{row}")
            break
        first = row
        for _ in range(section_rows[index]):
            # Two lines: the cabinet, sensor and fixing rows carry long names and makers.
            ws.row_dimensions[row].height = 26
            for letter, h in SPEC_ALIGN.items():
                styled(ws[f"{letter}{row}"], h=h, fmt=MONEY if letter in "HIJK" else None)
            ws[f"I{row}"] = f'=IF(OR(G{row}="",H{row}=""),"",G{row}*H{row})'
            ws[f"K{row}"] = f'=IF(OR(G{row}="",J{row}=""),"",G{row}*J{row})'
            row += 1
        last = row - 1
        label_from = TOTAL_LABEL_FROM[index]
        if label_from != "B":
            styled(ws[f"B{row}"], bold=True, fill=TOTAL_FILL)
        merge_styled(ws, f"{label_from}{row}:H{row}", TOTAL_TITLES[index], bold=True, fill=TOTAL_FILL, h="right")
        for letter, formula in (("I", f"=SUM(I{first}:I{last})"), ("J", None), ("K", f"=SUM(K{first}:K{last})")):
            styled(ws[f"{letter}{row}"], formula, bold=True, fill=TOTAL_FILL, h="right", fmt=MONEY)
        row += 1

    ws.freeze_panes = "A4"
    print_setup(ws, "$3:$3")
    return save_workbook(wb, "Спецификация")


def make_spec_pipe(_products):
    # Room for the eleven items the pipe export can put into section 1, four into section 2.
    return make_specification("Система электрообогрева трубопроводов", (11, 4))


def make_spec_roof(_products):
    return make_specification("Система электрообогрева кровли и водостоков", (11, 9))


# ---------------------------------------------------------------------------
# Questionnaire document

DEG = "°\u0421"  # the unit letter is the Cyrillic Es
QUESTIONNAIRE_TITLE = "Опросный лист"
# Labels as the export looks them up (the diameter label keeps its trailing space), with
# sample values in the form the export writes them.
QUESTIONNAIRE_ROWS = [
    ("Наименование:", "Участок 1"),
    ("Диаметр: ", "50 мм"),
    ("Длина:", "20000 мм"),
    ("Толщина стенки:", "3 мм"),
    ("Теплоизоляция:", "Минеральная вата"),
    ("Толщина теплоизоляции:", "30 мм"),
    ("Коэффициент теплопроводности:", "0,050 Вт/м*" + DEG),
    ("Методика расчёта теплопотерь:", "Упрощённая"),
    ("Скорость ветра:", "—"),
    ("Покрытие изоляции:", "—"),
    ("Требуемая температура продукта:", "20,0 " + DEG),
    ("Максимально допустимая температура продукта:", "60,0 " + DEG),
    ("Минимальная температура окружающей среды:", "-30,0 " + DEG),
    ("Максимальная температура окружающей среды:", "35,0 " + DEG),
    ("Пропарка:", "120,0 " + DEG),
    ("Минимальная температура включения:", "-30,0 " + DEG),
    ("Требуемая оболочка:", "Термопласт"),
    ("Коэффициент запаса:", "1,20"),
    ("Количество нитей:", "1"),
    ("2 нити одним проходом:", "Нет"),
    ("Коэффициент спиральности:", "1,00"),
    ("Глубина прокладки в грунте:", "0,0 м"),
    ("Задвижки/арматура:", "2"),
    ("Опоры:", "10"),
    ("Фланцы:", "4"),
    ("Спускники:", "1"),
]

NS_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
NS_PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# A4 in twentieths of a point; margins 30 mm left, 15 mm right, 25 mm top (room for the logo), 20 mm bottom.
PAGE_W, PAGE_H = 11906, 16838
MARGIN_L, MARGIN_R, MARGIN_T, MARGIN_B = 1701, 850, 1418, 1134
TEXT_W = PAGE_W - MARGIN_L - MARGIN_R
# The value column is as wide as the longest value the export writes on one line needs
# ("IEEE 515 / IEC 60079-30-2", even in a font wider than Times New Roman); the longest labels
# take two lines.
LABEL_W = 5250
VALUE_W = TEXT_W - LABEL_W
# Half a millimetre above and below the text: 26 rows of 14 pt text and the page header fit one
# page only without the usual padding.
CELL_PAD_V = 28
CELL_PAD_H = 108
EMU_PER_CM = 360000
FONT_RUN = ('<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="Times New Roman" '
            'w:cs="Times New Roman"/>')


def _rels(items):
    body = "".join(f'<Relationship Id="{rid}" Type="{typ}" Target="{target}"/>' for rid, typ, target in items)
    return (XML_HEAD + f'<Relationships xmlns="{NS_PKG_REL}">{body}</Relationships>').encode("utf-8")


def _text_run(text, bold=False):
    props = "<w:rPr><w:b/><w:bCs/></w:rPr>" if bold else ""
    space = ' xml:space="preserve"' if text != text.strip() else ""
    return f"<w:r>{props}<w:t{space}>{escape(text)}</w:t></w:r>"


def _cell(text, width, *, bold=False, fill=None, span=None):
    props = f'<w:tcW w:w="{width}" w:type="dxa"/>'
    if span:
        props += f'<w:gridSpan w:val="{span}"/>'
    if fill:
        props += f'<w:shd w:val="clear" w:color="auto" w:fill="{fill}"/>'
    props += '<w:vAlign w:val="center"/>'
    para = f'<w:p><w:pPr><w:jc w:val="center"/></w:pPr>{_text_run(text, bold)}</w:p>'
    return f"<w:tc><w:tcPr>{props}</w:tcPr>{para}</w:tc>"


def _questionnaire_table():
    border = f'w:val="single" w:sz="6" w:space="0" w:color="000000"'
    borders = "".join(f"<w:{side} {border}/>" for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    rows = [
        '<w:tr><w:trPr><w:trHeight w:val="567"/><w:tblHeader/></w:trPr>'
        + _cell(QUESTIONNAIRE_TITLE, TEXT_W, bold=True, fill="F3DDE0", span=2)
        + "</w:tr>"
    ]
    for label, value in QUESTIONNAIRE_ROWS:
        rows.append(
            '<w:tr><w:trPr><w:cantSplit/><w:trHeight w:val="400"/></w:trPr>'
            + _cell(label, LABEL_W, fill="F7F7F7")
            + _cell(value, VALUE_W)
            + "</w:tr>"
        )
    return (
        "<w:tbl><w:tblPr>"
        f'<w:tblW w:w="{TEXT_W}" w:type="dxa"/><w:jc w:val="center"/>'
        f"<w:tblBorders>{borders}</w:tblBorders>"
        '<w:tblLayout w:type="fixed"/>'
        f'<w:tblCellMar><w:top w:w="{CELL_PAD_V}" w:type="dxa"/><w:left w:w="{CELL_PAD_H}" w:type="dxa"/>'
        f'<w:bottom w:w="{CELL_PAD_V}" w:type="dxa"/><w:right w:w="{CELL_PAD_H}" w:type="dxa"/></w:tblCellMar>'
        '<w:tblLook w:val="0000" w:firstRow="0" w:lastRow="0" w:firstColumn="0" w:lastColumn="0" '
        'w:noHBand="0" w:noVBand="0"/>'
        "</w:tblPr>"
        f'<w:tblGrid><w:gridCol w:w="{LABEL_W}"/><w:gridCol w:w="{VALUE_W}"/></w:tblGrid>'
        + "".join(rows)
        + "</w:tbl>"
    )


def _document_xml():
    sect = (
        '<w:sectPr><w:headerReference w:type="default" r:id="rId3"/>'
        f'<w:pgSz w:w="{PAGE_W}" w:h="{PAGE_H}"/>'
        f'<w:pgMar w:top="{MARGIN_T}" w:right="{MARGIN_R}" w:bottom="{MARGIN_B}" w:left="{MARGIN_L}" '
        'w:header="454" w:footer="567" w:gutter="0"/>'
        "</w:sectPr>"
    )
    return (
        XML_HEAD
        + f'<w:document xmlns:w="{NS_W}" xmlns:r="{NS_R}"><w:body>'
        + _questionnaire_table()
        # A body cannot end with a table; the paragraph after it is one point high, so that it
        # never goes onto a page of its own behind a table that just fits.
        + '<w:p><w:pPr><w:spacing w:after="0" w:line="20" w:lineRule="exact"/>'
        + '<w:rPr><w:sz w:val="2"/><w:szCs w:val="2"/></w:rPr></w:pPr></w:p>'
        + sect
        + "</w:body></w:document>"
    ).encode("utf-8")


def _header_xml(logo_size):
    # The logo, 4.5 cm wide, left; the company name right; a rule in the accent colour below,
    # kept clear of the text by the paragraph's spacing.
    width_px, height_px = logo_size
    cx = 45 * EMU_PER_CM // 10
    cy = round(cx * height_px / width_px)
    picture = (
        '<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">'
        f'<wp:extent cx="{cx}" cy="{cy}"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
        f'<wp:docPr id="1" name="{escape(COMPANY)}"/>'
        '<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>'
        f'<a:graphic><a:graphicData uri="{NS_PIC}"><pic:pic>'
        '<pic:nvPicPr><pic:cNvPr id="0" name="logo.png"/><pic:cNvPicPr/></pic:nvPicPr>'
        '<pic:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
        f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
    )
    para = (
        '<w:p><w:pPr><w:pStyle w:val="Header"/>'
        f'<w:pBdr><w:bottom w:val="single" w:sz="12" w:space="4" w:color="{ACCENT_HEX}"/></w:pBdr>'
        f'<w:tabs><w:tab w:val="clear" w:pos="4677"/><w:tab w:val="clear" w:pos="9355"/>'
        f'<w:tab w:val="right" w:pos="{TEXT_W}"/></w:tabs>'
        '<w:spacing w:after="240"/><w:jc w:val="left"/></w:pPr>'
        + picture
        + "<w:r><w:tab/></w:r>"
        + f'<w:r><w:rPr><w:color w:val="{ACCENT_HEX}"/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr>'
        + f"<w:t>{escape(COMPANY)}</w:t></w:r>"
        + "</w:p>"
    )
    return (
        XML_HEAD
        + f'<w:hdr xmlns:w="{NS_W}" xmlns:r="{NS_R}" xmlns:wp="{NS_WP}" xmlns:a="{NS_A}" xmlns:pic="{NS_PIC}">'
        + para
        + "</w:hdr>"
    ).encode("utf-8")


def _styles_xml():
    # The font lives in the styles, not in runs: a value the export writes as a plain run
    # shows in Times New Roman 14 pt through "Normal".
    normal_rpr = f'<w:rPr>{FONT_RUN}<w:sz w:val="28"/><w:szCs w:val="28"/><w:lang w:val="ru-RU"/></w:rPr>'
    return (
        XML_HEAD
        + f'<w:styles xmlns:w="{NS_W}">'
        + "<w:docDefaults>"
        + f"<w:rPrDefault>{normal_rpr}</w:rPrDefault>"
        + '<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault>'
        + "</w:docDefaults>"
        + '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>'
        + '<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/><w:jc w:val="center"/></w:pPr>'
        + normal_rpr
        + "</w:style>"
        + '<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">'
        + '<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/></w:style>'
        + '<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>'
        + '<w:uiPriority w:val="99"/><w:semiHidden/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/>'
        + '<w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>'
        + '<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>'
        + '<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/>'
        + '<w:uiPriority w:val="99"/><w:semiHidden/></w:style>'
        + '<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/>'
        + '<w:pPr><w:tabs><w:tab w:val="center" w:pos="4677"/><w:tab w:val="right" w:pos="9355"/></w:tabs></w:pPr>'
        + "</w:style>"
        + "</w:styles>"
    ).encode("utf-8")


def _settings_xml():
    return (
        XML_HEAD
        + f'<w:settings xmlns:w="{NS_W}"><w:zoom w:percent="100"/><w:defaultTabStop w:val="708"/>'
        + '<w:characterSpacingControl w:val="doNotCompress"/>'
        + '<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" '
        + 'w:val="15"/></w:compat><w:themeFontLang w:val="ru-RU"/></w:settings>'
    ).encode("utf-8")


def _app_xml(application):
    return (
        XML_HEAD
        + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
        + f"<Application>{escape(application)}</Application><Company>{escape(COMPANY)}</Company></Properties>"
    ).encode("utf-8")


def make_questionnaire(products):
    logo = products["logo.png"]
    with Image.open(io.BytesIO(logo)) as img:
        logo_size = img.size
    content_types = (
        XML_HEAD
        + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        + '<Default Extension="xml" ContentType="application/xml"/>'
        + '<Default Extension="png" ContentType="image/png"/>'
        + '<Override PartName="/word/document.xml" '
        + 'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
        + '<Override PartName="/word/styles.xml" '
        + 'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
        + '<Override PartName="/word/settings.xml" '
        + 'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
        + '<Override PartName="/word/header1.xml" '
        + 'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
        + '<Override PartName="/docProps/core.xml" '
        + 'ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
        + '<Override PartName="/docProps/app.xml" '
        + 'ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
        + "</Types>"
    ).encode("utf-8")
    package_rels = _rels([
        ("rId1", REL + "/officeDocument", "word/document.xml"),
        ("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "docProps/core.xml"),
        ("rId3", REL + "/extended-properties", "docProps/app.xml"),
    ])
    document_rels = _rels([
        ("rId1", REL + "/styles", "styles.xml"),
        ("rId2", REL + "/settings", "settings.xml"),
        ("rId3", REL + "/header", "header1.xml"),
    ])
    header_rels = _rels([("rId1", REL + "/image", "media/logo.png")])
    return write_package([
        ("[Content_Types].xml", content_types),
        ("_rels/.rels", package_rels),
        ("docProps/core.xml", core_properties(QUESTIONNAIRE_TITLE)),
        ("docProps/app.xml", _app_xml("Microsoft Office Word")),
        ("word/document.xml", _document_xml()),
        ("word/_rels/document.xml.rels", document_rels),
        ("word/styles.xml", _styles_xml()),
        ("word/settings.xml", _settings_xml()),
        ("word/header1.xml", _header_xml(logo_size)),
        ("word/_rels/header1.xml.rels", header_rels),
        ("word/media/logo.png", logo),
    ])


# ---------------------------------------------------------------------------
# Driver

BUILDERS = {
    TTR_NAME: make_ttr,
    SPEC_PIPE_NAME: make_spec_pipe,
    SPEC_ROOF_NAME: make_spec_roof,
    QUESTIONNAIRE_NAME: make_questionnaire,
}


def build_all(out_dir, only=None):
    os.makedirs(out_dir, exist_ok=True)
    products = {}
    products["logo.png"] = make_logo()
    products["check-mark.png"] = make_check_mark()
    products["arrow-down.png"] = make_arrow(up=False)
    products["arrow-up.png"] = make_arrow(up=True)
    for name, builder in BUILDERS.items():
        products[name] = builder(products)
    for name, data in products.items():
        if only and name not in only:
            continue
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
    return sorted(products)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "assets"), help="output directory (default: assets/)")
    parser.add_argument("--only", nargs="*", help="write only these file names")
    args = parser.parse_args(argv)
    for name in build_all(args.out, set(args.only or [])):
        if not args.only or name in args.only:
            print(os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
