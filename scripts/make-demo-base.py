#!/usr/bin/env python3
"""Write the demo question files and the demo template of the base folder.

Usage: make-demo-base.py [--out DIR] [--check]

Writes DIR/Vops/Алгебра.vop, Физика.vop, История.vop and DIR/Shablons/DEMO.hbl
(DIR defaults to resources/base of this repository). The RTF is written by hand
the way Word and WordPad write it: Windows-1251 text as \\'hh escapes, \\uN for
the few characters the code page lacks, one \\par per paragraph, so the files
are pure ASCII and load in any word processor as well as in Varnoq.

Before writing, every question is checked against the rules the compiler reads
a question file by: one question per paragraph, no empty paragraph, the text
starts with a letter (whatever precedes the first letter is taken for the
numbering), and no ")" in front of the answer choices, because answer cutting
(on by default) ends the question at the first ")". The template is checked
the same way against the rules for the title, subtitle, sample and signature
lines.

--check reads the written files back with a small RTF reader of its own and
compares their paragraphs with the texts they were made from.

The output is deterministic: running the script again gives the same bytes.
"""
import argparse
import os
import re
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Question texts. Markup: <b> <i> <u> <sup> <sub> <red> with their closing
# tags, and <pic/> for the picture. Nothing nests across paragraphs.
# Minus signs are en dashes, as Word's autocorrect leaves them.

ALGEBRA = [
    "Чему равно значение выражения 2 + 2 · 2? а) 8 б) 6 в) 4 г) 10",
    "Вычислите значение выражения 2<sup>3</sup> + 3<sup>2</sup>. а) 13 б) 17 в) 12 г) 36",
    "Упростите выражение 3<i>a</i> + 5<i>b</i> – <i>a</i> + 2<i>b</i>.",
    "Решите уравнение 5<i>x</i> – 7 = 3<i>x</i> + 5.",
    "Разложите на множители выражение <i>a</i><sup>2</sup> – <i>b</i><sup>2</sup>.",
    "Представьте выражение <i>a</i><sup>2</sup> + 2<i>ab</i> + <i>b</i><sup>2</sup> в виде квадрата двучлена.",
    "Найдите корни квадратного уравнения <i>x</i><sup>2</sup> – 5<i>x</i> + 6 = 0.",
    "Запишите формулу <b>дискриминанта</b> квадратного уравнения "
    "<i>ax</i><sup>2</sup> + <i>bx</i> + <i>c</i> = 0.",
    "Сформулируйте <b>теорему Виета</b> для приведённого квадратного уравнения "
    "<i>x</i><sup>2</sup> + <i>px</i> + <i>q</i> = 0.",
    "Сколько корней имеет уравнение <i>x</i><sup>2</sup> + 4 = 0? а) два б) один в) ни одного",
    "Найдите корни уравнения <i>x</i><sup>2</sup> = 49. а) 7 б) ±7 в) 24,5 г) 49",
    "Найдите значение функции <i>y</i> = 3<i>x</i> – 2 при <i>x</i> = 4.",
    "Постройте график функции <i>y</i> = –2<i>x</i> + 4 и найдите точки его пересечения с осями координат.",
    "Какой формулой задана функция, график которой изображён на рисунке? <pic/> "
    "а) <i>y</i> = <i>x</i><sup>2</sup> + 4 б) <i>y</i> = <i>x</i><sup>2</sup> – 4 "
    "в) <i>y</i> = –<i>x</i><sup>2</sup> + 4 г) <i>y</i> = 4<i>x</i><sup>2</sup>",
    "Как называется график функции <i>y</i> = <i>k</i>/<i>x</i>, где <i>k</i> \u2260 0? "
    "а) парабола б) гипербола в) прямая",
    "Решите систему уравнений: <i>x</i> + <i>y</i> = 7, <i>x</i> – <i>y</i> = 3.",
    "Решите неравенство 3<i>x</i> – 4 > 2<i>x</i> + 1.",
    "Решите уравнение |<i>x</i>| = 5.",
    "Найдите сумму первых десяти членов арифметической прогрессии, если "
    "<i>a</i><sub>1</sub> = 3, <i>d</i> = 2.",
    "Найдите пятый член геометрической прогрессии, если <i>b</i><sub>1</sub> = 2, <i>q</i> = 3.",
    "Вычислите \u221a81 + \u221a16. а) 10 б) 13 в) 97 г) 25",
    "Сократите дробь, числитель которой равен <i>x</i><sup>2</sup> – 9, "
    "а знаменатель равен <i>x</i> – 3.",
    "Представьте в виде степени произведение <i>a</i><sup>5</sup> · <i>a</i><sup>3</sup>.",
    "Вычислите значение степени 2<sup>–3</sup>.",
    "Запишите число 0,00045 в <b>стандартном виде</b>.",
    "Сравните числа 2<sup>50</sup> и 4<sup>25</sup>.",
    "Является ли число \u221a2 <i>рациональным</i>? а) да б) нет",
    "Найдите область определения функции <i>y</i> = \u221a<i>x</i> + 1/<i>x</i>.",
    "Вычислите log<sub>2</sub> 8.",
    "Чему равен sin 30°? а) 1/2 б) \u221a3/2 в) 1 г) 0",
    "Выразите угол 180° в радианах. а) \u03c0/2 б) \u03c0 в) 2\u03c0",
    "Найдите производную функции <i>y</i> = <i>x</i><sup>3</sup> + 2<i>x</i>.",
]

PHYSICS = [
    "Сформулируйте <b>первый закон Ньютона</b>.",
    "Запишите <b>второй закон Ньютона</b> и назовите единицы измерения входящих в него величин.",
    "Чему равна сила тяжести, действующая на тело массой 5 кг? Принять <i>g</i> = 10 м/с<sup>2</sup>. "
    "а) 5 Н б) 50 Н в) 0,5 Н г) 500 Н",
    "Определите вес тела массой 60 кг, покоящегося на горизонтальной опоре. "
    "Принять <i>g</i> = 10 м/с<sup>2</sup>.",
    "В каких единицах в СИ измеряется давление? а) Н б) Па в) Дж г) Вт",
    "Выразите скорость 72 км/ч в метрах в секунду.",
    "Тело движется равноускоренно без начальной скорости с ускорением 2 м/с<sup>2</sup>. "
    "Какой путь оно пройдёт за 5 с?",
    "Запишите формулу кинетической энергии тела <i>E</i><sub>к</sub>.",
    "Как изменится потенциальная энергия тела, если высоту его подъёма над землёй увеличить в 2 раза?",
    "Что называется <b>механической работой</b>? В каких единицах она измеряется?",
    "Что показывает <i>коэффициент полезного действия</i> \u03b7 механизма?",
    "Сформулируйте закон сохранения импульса для замкнутой системы двух тел.",
    "Период колебаний маятника равен 2 с. Чему равна частота его колебаний? а) 2 Гц б) 0,5 Гц в) 4 Гц",
    "Чему равна плотность воды? а) 100 кг/м<sup>3</sup> б) 1000 кг/м<sup>3</sup> в) 10 000 кг/м<sup>3</sup>",
    "Сформулируйте <b>закон Архимеда</b>. Запишите формулу "
    "<i>F</i><sub>А</sub> = \u03c1<i>gV</i> и поясните смысл входящих в неё величин.",
    "Чему равна архимедова сила, действующая на тело объёмом 0,002 м<sup>3</sup>, полностью погружённое "
    "в воду? Плотность воды 1000 кг/м<sup>3</sup>, <i>g</i> = 10 Н/кг.",
    "Что такое <i>диффузия</i>? Приведите примеры диффузии в газах, жидкостях и твёрдых телах.",
    "При какой температуре кипит вода H<sub>2</sub>O при нормальном атмосферном давлении? "
    "а) 80 °С б) 100 °С в) 120 °С",
    "Чем отличается испарение от кипения?",
    "Какое количество теплоты необходимо, чтобы нагреть 2 кг воды на 10 °С? Удельная теплоёмкость воды "
    "<i>c</i> = 4200 Дж/кг·°С. а) 8,4 кДж б) 84 кДж в) 840 кДж",
    "Сформулируйте <b>закон Ома</b> для участка цепи.",
    "Определите сопротивление проводника, если при напряжении 12 В сила тока в нём равна 0,5 А.",
    "Как определить направление линий магнитного поля прямого проводника с током?",
    "Сформулируйте закон отражения света.",
    "Как называется явление огибания светом препятствий? а) интерференция б) дифракция в) дисперсия",
    "Чему равна оптическая сила линзы с фокусным расстоянием 0,5 м? а) 0,5 дптр б) 2 дптр в) 5 дптр",
    "Какова скорость света в вакууме? а) 3·10<sup>8</sup> м/с б) 3·10<sup>8</sup> км/с в) 340 м/с",
    "Какие частицы входят в состав атомного ядра? а) протоны и электроны б) протоны и нейтроны "
    "в) только электроны",
    "Сколько протонов и сколько нейтронов содержит ядро атома углерода "
    "<sup>12</sup><sub>6</sub>C?",
    "Запишите формулу взаимосвязи массы и энергии <i>E</i> = <i>mc</i><sup>2</sup> и "
    "<u>поясните</u> смысл входящих в неё величин.",
]

HISTORY = [
    "В каком году, согласно летописи, произошло призвание варягов? а) 862 б) 988 в) 1147 г) 1240",
    "В каком году произошло Крещение Руси? а) 862 б) 988 в) 1240 г) 1380",
    "Как назывался первый письменный свод законов Древней Руси?",
    "Назовите основные итоги правления Ярослава Мудрого.",
    "В каком году состоялось <b>Ледовое побоище</b>? а) 1240 б) 1242 в) 1380",
    "Назовите дату <b>Куликовской битвы</b> и имя князя, возглавившего русское войско.",
    "Какое значение имело «стояние на реке Угре» в <red>1480 году</red>?",
    "Кто и в каком году издал <i>Судебник</i>, ограничивший переход крестьян Юрьевым днём?",
    "Кто был первым русским царём? а) Иван III б) Иван IV Грозный в) Пётр I",
    "Что такое <i>опричнина</i>? Назовите годы её существования.",
    "Что такое <b>Смутное время</b>? Назовите его хронологические рамки.",
    "Кто возглавил второе ополчение в 1612 году?",
    "Какая династия правила в России с 1613 по 1917 год? а) Рюриковичи б) Романовы в) Годуновы",
    "В каком году был основан Санкт-Петербург? а) 1697 б) 1703 в) 1712 г) 1725",
    "Кто командовал русскими войсками в <b>Полтавской битве</b> 1709 года?",
    "Назовите реформы Петра I в области государственного управления.",
    "Что такое <i>Табель о рангах</i>? В каком году она была введена?",
    "По чьей инициативе был основан Московский университет в 1755 году?",
    "Назовите полководца, командовавшего русской армией в <b>Бородинском сражении</b> 1812 года.",
    "Какое событие произошло в Петербурге 14 декабря 1825 года?",
    "Назовите причины и итоги Крымской войны 1853–1856 годов.",
    "В каком году было отменено крепостное право в России? а) 1812 б) 1861 в) 1905 г) 1917",
    "Назовите основные <u>реформы 1860–1870-х годов</u>, проведённые при Александре II.",
    "В каком году началась Первая мировая война? а) 1904 б) 1914 в) 1918",
    "Что такое <i>нэп</i>? В каком году был провозглашён переход к новой экономической политике?",
    "В каком году был образован СССР? а) 1917 б) 1922 в) 1924 г) 1936",
    "Назовите даты начала и окончания <b>Великой Отечественной войны</b>.",
    "Назовите хронологические рамки Сталинградской битвы и её значение.",
    "Кто первым в мире совершил полёт в космос? Назовите дату полёта.",
    "Когда была принята действующая <b>Конституция Российской Федерации</b>? "
    "а) 12 июня 1990 года б) 12 декабря 1993 года в) 7 октября 1977 года",
]

# Numbering of each file: a function of the 1-based question number. The
# compiler drops everything in front of a question's first letter, so any of
# these comes out the same in the tickets.
QUESTION_FILES = [
    ("Алгебра.vop", ALGEBRA, lambda n: "%d. " % n),
    ("Физика.vop", PHYSICS, lambda n: "\u2014 "),
    ("История.vop", HISTORY, lambda n: ""),
]

# ---------------------------------------------------------------------------
# The template: (text, alignment, size in points, bold). Alignment l/c/r.
# Six header lines, the title line, the subtitle, three sample question lines
# and an empty one, then the two signature lines: with this layout the
# settings dialog's live preview puts its alignments and paragraph values on
# exactly the header, the title pair, the samples and the signature.

PAGE_MARK_TEXT = "Документ составлен и отпечатан с помощью программы Varnoq"

TEMPLATE = [
    ("МИНИСТЕРСТВО ОБРАЗОВАНИЯ И НАУКИ", "c", 11, True),
    ("Государственное бюджетное общеобразовательное учреждение", "c", 11, False),
    ("«Лицей естественных наук»", "c", 12, True),
    ("Кафедра естественно-математических дисциплин", "c", 11, False),
    ("Протокол заседания кафедры № ___ от «___» __________ 20___ г.", "c", 10, False),
    ("", "c", 11, False),
    ("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N 1", "c", 14, True),
    ("Переводной экзамен, 20___/20___ учебный год", "c", 12, False),
    ("1---- Первый вопрос билета", "l", 12, False),
    ("2---- Второй вопрос билета", "l", 12, False),
    ("3---- Третий вопрос билета", "l", 12, False),
    ("", "l", 12, False),
    ("Экзаменатор ______________________", "c", 12, False),
    ("Зав. кафедрой ______________________", "c", 12, False),
]

# ---------------------------------------------------------------------------
# Markup


TAG = re.compile(r"<(/?)(b|i|u|sup|sub|red|pic/)>")
OPEN_CODES = {"b": r"\b", "i": r"\i", "u": r"\ul", "sup": r"\super", "sub": r"\sub", "red": r"\cf1"}
CLOSE_CODES = {"b": r"\b0", "i": r"\i0", "u": r"\ulnone", "sup": r"\nosupersub",
               "sub": r"\nosupersub", "red": r"\cf0"}
OBJECT_CHAR = "\ufffc"  # how a picture counts in a line: one character


def plain(markup):
    """The text of a marked-up paragraph, a picture as one object character."""
    return TAG.sub(lambda m: OBJECT_CHAR if m.group(2) == "pic/" else "", markup)


def check_markup(markup):
    open_tags = []
    for m in TAG.finditer(markup):
        closing, name = m.group(1), m.group(2)
        if name == "pic/":
            continue
        if closing:
            if not open_tags or open_tags.pop() != name:
                raise ValueError("unbalanced </%s> in %r" % (name, markup))
        else:
            open_tags.append(name)
    if open_tags:
        raise ValueError("unclosed <%s> in %r" % (open_tags[-1], markup))


# ---------------------------------------------------------------------------
# RTF writing


def rtf_escape(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in "\\{}":
            out.append("\\" + ch)
        elif 32 <= code < 128:
            out.append(ch)
        elif ch == "\t":
            out.append(r"\tab ")
        else:
            try:
                byte = ch.encode("cp1251")
            except UnicodeEncodeError:
                # Outside the code page: Unicode value with a "?" for old readers.
                value = code if code < 32768 else code - 65536
                out.append("\\u%d\\'3f" % value)
                continue
            out.append("\\'%02x" % byte[0])
    return "".join(out)


def rtf_paragraph_body(markup, picture_rtf):
    out = []
    pos = 0
    for m in TAG.finditer(markup):
        out.append(rtf_escape(markup[pos:m.start()]))
        closing, name = m.group(1), m.group(2)
        if name == "pic/":
            out.append(picture_rtf)
        else:
            out.append((CLOSE_CODES if closing else OPEN_CODES)[name] + " ")
        pos = m.end()
    out.append(rtf_escape(markup[pos:]))
    return "".join(out)


RTF_HEAD = (
    r"{\rtf1\ansi\ansicpg1251\deff0\deflang1049"
    r"{\fonttbl{\f0\froman\fprq2\fcharset204 Times New Roman;}{\f1\fswiss\fprq2\fcharset204 Arial;}}"
    "\r\n"
    r"{\colortbl ;\red192\green0\blue0;}"
    "\r\n"
    r"{\info{\title %s}{\author %s}}"
    "\r\n"
    r"\paperw11906\paperh16838\margl1701\margr850\margt1134\margb1134"
    "\r\n"
    r"\viewkind4\uc1"
)


def rtf_document(title, paragraphs):
    """paragraphs: list of (paragraph properties, body RTF)."""
    out = [RTF_HEAD % (rtf_escape(title), rtf_escape("Учитель"))]
    for props, body in paragraphs:
        out.append("\\pard%s\\f0 %s\\par\r\n" % (props, body))
    out.append("}\r\n")
    data = "".join(out)
    data.encode("ascii")  # pure ASCII, or this raises
    return data.encode("ascii")


# ---------------------------------------------------------------------------
# The picture: the graph of y = x^2 - 4 on a squared grid, as a palette PNG.

GLYPHS = {  # 3 x 5, rows top to bottom
    "0": ["111", "101", "101", "101", "111"],
    "1": ["010", "110", "010", "010", "111"],
    "x": ["000", "101", "010", "101", "000"],
    "y": ["101", "101", "011", "001", "110"],
}


def graph_png():
    size, cell = 111, 10
    origin = 55  # pixel of x = 0 and y = 0
    white, grid, black, blue = 0, 1, 2, 3
    img = [[white] * size for _ in range(size)]

    def put(x, y, c):
        if 0 <= x < size and 0 <= y < size:
            img[y][x] = c

    for k in range(0, size, cell):
        for t in range(size):
            put(k + 5, t, grid)
            put(t, k + 5, grid)
    for t in range(size):
        put(origin, t, black)
        put(t, origin, black)
    for d in range(4):  # arrow heads at the ends of the axes
        put(size - 1 - d, origin - d, black)
        put(size - 1 - d, origin + d, black)
        put(origin - d, d, black)
        put(origin + d, d, black)

    def glyph(ch, x0, y0):
        for r, row in enumerate(GLYPHS[ch]):
            for c, bit in enumerate(row):
                if bit == "1":
                    put(x0 + c, y0 + r, black)

    glyph("x", size - 4, origin + 5)
    glyph("y", origin + 5, 0)
    glyph("0", origin - 5, origin + 2)
    glyph("1", origin + cell - 1, origin + 2)
    glyph("1", origin - 5, origin - cell - 2)

    # y = x^2 - 4, one unit = one cell; sampled finely and drawn two pixels wide
    steps = 2000
    for s in range(steps + 1):
        x = -3.2 + 6.4 * s / steps
        y = x * x - 4
        px = origin + x * cell
        py = origin - y * cell
        for dx in (0, 1):
            for dy in (0, 1):
                put(int(round(px - 0.5)) + dx, int(round(py - 0.5)) + dy, blue)

    raw = b"".join(b"\x00" + bytes(row) for row in img)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    palette = bytes([255, 255, 255, 200, 200, 200, 0, 0, 0, 0, 70, 200])
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0))
           + chunk(b"PLTE", palette)
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    return png, size, size


def picture_rtf(png, width, height):
    hexdata = png.hex()
    lines = [hexdata[i:i + 128] for i in range(0, len(hexdata), 128)]
    twips = 15  # 96 pixels to the inch
    return ("{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\r\n%s}"
            % (width, height, width * twips, height * twips, "\r\n".join(lines)))


# ---------------------------------------------------------------------------
# Rules the compiler reads question files and templates by


def is_lead(ch):
    """A letter the question text may start with (Windows-1251 34, 65..122, 192..255)."""
    try:
        code = ch.encode("cp1251")[0]
    except UnicodeEncodeError:
        return False
    return code == 34 or 65 <= code <= 122 or 192 <= code <= 255


def prefix_length(text):
    n = 0
    while n < len(text) and not is_lead(text[n]):
        n += 1
    return n


ANSWER = re.compile(r" [а-яa-z]\) ")


def check_question(file_name, number, line, numbering_length):
    where = "%s, question %d" % (file_name, number)
    text = plain(line)
    if not text.strip():
        raise ValueError(where + ": empty")
    if len(text) > 4096:
        raise ValueError(where + ": longer than a line may be")
    p = prefix_length(text)
    if p == len(text):
        raise ValueError(where + ": no letter, the question would be empty")
    if p != numbering_length:
        # A question starting with a digit, Ё or a typographic quote would
        # lose those characters along with the numbering.
        raise ValueError(where + ": would lose %r with its numbering" % text[numbering_length:p])
    if ")" in text:
        first = text.index(")")
        m = ANSWER.search(text)
        if not m or m.start() + 2 != first:
            raise ValueError(where + ": a \")\" stands in front of the answer choices: %r" % text)
        if not text[:m.start()].strip():
            raise ValueError(where + ": nothing left before the answers")
    return text


def check_question_file(file_name, lines, numbering):
    if not 20 <= len(lines) <= 40:
        raise ValueError("%s: %d questions, 20..40 wanted" % (file_name, len(lines)))
    seen = set()
    for n, line in enumerate(lines, 1):
        check_markup(line)
        text = check_question(file_name, n, numbering(n) + line, len(numbering(n)))
        if text in seen:
            raise ValueError("%s: question %d repeats" % (file_name, n))
        seen.add(text)


def check_template(lines):
    texts = [t for t, _, _, _ in lines]
    with_n = [i for i, t in enumerate(texts) if "N" in t]
    if len(with_n) != 1:
        raise ValueError("template: exactly one line may hold a capital Latin N, found %s" % with_n)
    a = with_n[0]
    if " N" not in texts[a]:
        raise ValueError("template: the title line must contain \" N\"")
    if a + 1 >= len(texts) or len(texts[a + 1]) < 11:
        raise ValueError("template: the subtitle line must follow the title line")
    samples = [i for i, t in enumerate(texts) if "1----" in t]
    if samples != [a + 2]:
        raise ValueError("template: one sample line starting \"1----\" right after the subtitle")
    # The signature ends at the last line that is neither empty nor the page
    # marker text; it is found again as the last line containing that text.
    e = max(i for i, t in enumerate(texts) if t and t != PAGE_MARK_TEXT)
    if max(i for i, t in enumerate(texts) if texts[e] in t) != e:
        raise ValueError("template: a line below the signature repeats it")
    if e - 1 <= a + 1 or not texts[e - 1]:
        raise ValueError("template: the signature needs two lines below the samples")
    for i in range(a + 1, len(texts)):
        if "N" in texts[i]:
            raise ValueError("template: capital N below the title line")


# ---------------------------------------------------------------------------
# Writing


def question_file_rtf(title, lines, numbering, pict):
    paragraphs = []
    for n, line in enumerate(lines, 1):
        body = rtf_paragraph_body(numbering(n) + line, pict)
        paragraphs.append((r"\sa60\lang1049\fs24", body))
    return rtf_document(title, paragraphs)


def template_rtf(lines):
    align = {"l": r"\ql", "c": r"\qc", "r": r"\qr"}
    paragraphs = []
    for text, al, size, bold in lines:
        body = rtf_escape(text)
        if bold and text:
            body = r"\b " + body + r"\b0 "
        paragraphs.append((r"%s\lang1049\fs%d" % (align[al], size * 2), body))
    return rtf_document("Шаблон экзаменационного билета", paragraphs)


def write_if_changed(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


# ---------------------------------------------------------------------------
# Reading back (--check): just enough RTF to get paragraphs of text.

CONTROL = re.compile(r"\\([a-zA-Z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\(.)|([{}])|([\r\n]+)|([^\\{}\r\n]+)", re.S)
SKIP_DESTINATIONS = {"fonttbl", "colortbl", "info", "stylesheet", "pict", "*"}


def read_paragraphs(data):
    text = data.decode("ascii")
    paragraphs, current = [], []
    stack, skip, uc_skip = [], False, 0
    for m in CONTROL.finditer(text):
        word, arg, hexbyte, sym, brace, _newline, run = m.groups()
        if brace == "{":
            stack.append(skip)
            continue
        if brace == "}":
            was_pict = skip == "pict"
            skip = stack.pop() if stack else False
            if was_pict and not skip:
                current.append(OBJECT_CHAR)
            continue
        if _newline:
            continue
        if skip:
            continue
        if uc_skip and (hexbyte or run):
            uc_skip -= 1
            if run and len(run) > 1:
                run = run[1:]
            else:
                continue
        if word:
            if word in SKIP_DESTINATIONS:
                skip = "pict" if word == "pict" else True
            elif word == "par":
                paragraphs.append("".join(current))
                current = []
            elif word == "u":
                value = int(arg)
                current.append(chr(value if value >= 0 else value + 65536))
                uc_skip = 1
            elif word == "tab":
                current.append("\t")
        elif sym:
            if sym == "*":
                skip = True
            elif sym in "\\{}":
                current.append(sym)
        elif hexbyte:
            current.append(bytes([int(hexbyte, 16)]).decode("cp1251"))
        elif run:
            current.append(run)
    if "".join(current).strip():
        paragraphs.append("".join(current))
    return paragraphs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "base"))
    parser.add_argument("--check", action="store_true", help="read the written files back")
    args = parser.parse_args()
    base = os.path.normpath(args.out)

    for name, lines, numbering in QUESTION_FILES:
        check_question_file(name, lines, numbering)
    check_template(TEMPLATE)
    if sum(line.count("<pic/>") for _, lines, _ in QUESTION_FILES for line in lines) != 1:
        raise ValueError("exactly one picture is wanted")

    png, width, height = graph_png()
    pict = picture_rtf(png, width, height)
    outputs = []
    for name, lines, numbering in QUESTION_FILES:
        path = os.path.join(base, "Vops", name)
        data = question_file_rtf(name[:-4], lines, numbering, pict)
        expected = [plain(numbering(n) + line) for n, line in enumerate(lines, 1)]
        outputs.append((path, data, expected))
    path = os.path.join(base, "Shablons", "DEMO.hbl")
    outputs.append((path, template_rtf(TEMPLATE), [t for t, _, _, _ in TEMPLATE]))

    for path, data, expected in outputs:
        changed = write_if_changed(path, data)
        print("%s %s (%d bytes, %d paragraphs)"
              % ("wrote" if changed else "unchanged", os.path.relpath(path), len(data), len(expected)))

    if args.check:
        bad = 0
        for path, _, expected in outputs:
            with open(path, "rb") as f:
                got = read_paragraphs(f.read())
            if got != expected:
                bad += 1
                print("MISMATCH", path, file=sys.stderr)
                for g, e in zip(got, expected):
                    if g != e:
                        print("  got      %r\n  expected %r" % (g, e), file=sys.stderr)
                        break
                if len(got) != len(expected):
                    print("  %d paragraphs, %d expected" % (len(got), len(expected)), file=sys.stderr)
        if bad:
            return 1
        print("check: every file reads back as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
