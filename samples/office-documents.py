#!/usr/bin/python3
"""Makes the material of the office samples and does what their steps ask, with
LibreOffice itself (python3-uno and a headless soffice with a private profile).

    office-documents.py JOBS.json
    office-documents.py make word|excel|powerpoint OUT
    office-documents.py solve word|excel|powerpoint FILE [MISTAKE] [SAVE_AS]

A job list is a JSON array of {"action": "make"|"solve", "kind": ..., "file": ...,
"mistake": ..., "save_as": ...}; all jobs share one office session. "make" writes the
unsolved material in the format of OUT's extension; "make" of kind "large-word" writes a
long Word document (the benchmark's), of kind "probe-word" the reader tests' document. "solve" opens FILE, does the sample's task (with
one deliberate MISTAKE, see MISTAKES) and stores it back in its own format, or in the
format of SAVE_AS. Run it again after changing the samples' tasks:

    samples/office-documents.py make word samples/word/material/春天.doc
    samples/office-documents.py make excel samples/excel/material/成绩.xls
    samples/office-documents.py make powerpoint samples/powerpoint/material/春游.ppt
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

FILTERS = {
    ".doc": "MS Word 97", ".docx": "MS Word 2007 XML", ".rtf": "Rich Text Format", ".odt": "writer8",
    ".xls": "MS Excel 97", ".xlsx": "Calc MS Excel 2007 XML", ".ods": "calc8",
    ".ppt": "MS PowerPoint 97", ".pptx": "Impress MS PowerPoint 2007 XML", ".odp": "impress8",
}

# One wrong property each, for the tests: every mistake fails exactly one step.
MISTAKES = {
    "word": ["title-font", "title-size", "title-align", "body-font", "body-size", "body-indent", "no-line"],
    "excel": ["value", "formula", "number-format", "sheet-name"],
    "powerpoint": ["title", "layout", "transition"],
}

WORD_TITLE = "春天"
WORD_BODY = ["春天来了，柳树发芽了，小草也绿了。", "同学们在操场上放风筝，笑声传得很远很远。"]
WORD_LINE = "春天真美"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


class Office:
    """A headless soffice of its own (private profile, own process group)."""

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="office-documents-")
        pipe = "office_documents_%d" % os.getpid()
        self.proc = subprocess.Popen(
            ["soffice", "-env:UserInstallation=" + url(self.profile), "--headless", "--invisible",
             "--norestore", "--nologo", "--nodefault", "--accept=pipe,name=%s;urp;" % pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + 90
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if time.time() > deadline or self.proc.poll() is not None:
                    self.__exit__(None, None, None)
                    raise RuntimeError("soffice did not start")
                time.sleep(0.2)
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        return self

    def __exit__(self, *exc):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            pass
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def new(self, kind):
        factory = {"word": "swriter", "large-word": "swriter", "probe-word": "swriter", "excel": "scalc", "powerpoint": "simpress"}[kind]
        return self.desktop.loadComponentFromURL("private:factory/" + factory, "_blank", 0, (prop("Hidden", True),))

    def open(self, path):
        doc = self.desktop.loadComponentFromURL(url(path), "_blank", 0, (prop("Hidden", True),))
        if doc is None:
            raise RuntimeError("cannot open " + path)
        return doc


def store(doc, path):
    ext = os.path.splitext(path)[1].lower()
    doc.storeToURL(url(path), (prop("FilterName", FILTERS[ext]), prop("Overwrite", True)))


def set_font(target, name, size):
    for suffix in ("", "Asian"):
        target.setPropertyValue("CharFontName" + suffix, name)
        target.setPropertyValue("CharHeight" + suffix, size)


# ---------------------------------------------------------------- Word

def make_word(doc, paragraphs):
    text = doc.Text
    cursor = text.createTextCursor()
    # One insertion: a carriage return in the inserted text starts a new paragraph.
    text.insertString(cursor, "\r".join(paragraphs), False)
    # The material: everything in the default font at 五号, left aligned.
    cursor.gotoStart(False)
    cursor.gotoEnd(True)
    set_font(cursor, "宋体", 10.5)


def paragraphs_of(doc):
    out = []
    enum = doc.Text.createEnumeration()
    while enum.hasMoreElements():
        p = enum.nextElement()
        if p.supportsService("com.sun.star.text.Paragraph"):
            out.append(p)
    return out


def solve_word(doc, mistake):
    center = uno.Enum("com.sun.star.style.ParagraphAdjust", "CENTER")
    left = uno.Enum("com.sun.star.style.ParagraphAdjust", "LEFT")
    text = doc.Text
    if mistake != "no-line":
        end = text.getEnd()
        text.insertControlCharacter(end, 0, False)
        text.insertString(text.getEnd(), WORD_LINE, False)
    paras = [p for p in paragraphs_of(doc) if p.getString().strip()]
    title, body = paras[0], paras[1:]
    cursor = text.createTextCursorByRange(title)
    set_font(cursor, "宋体" if mistake == "title-font" else "黑体", 16 if mistake == "title-size" else 22)
    title.ParaAdjust = left if mistake == "title-align" else center
    for p in body:
        cursor = text.createTextCursorByRange(p)
        set_font(cursor, "楷体" if mistake == "body-font" else "宋体", 14 if mistake == "body-size" else 12)
        # 2 characters of 小四 (12 pt) = 24 pt = 8.47 mm.
        p.ParaFirstLineIndent = 0 if mistake == "body-indent" else 847


def make_probe(doc):
    """A title, an emphasised paragraph (bold, italic, underlined, 1.5 lines) and a
    table of 2 rows and 3 columns with "合计" in B2: what the reader tests look for."""
    make_word(doc, ["标题", "强调的一段文字"])
    text = doc.Text
    emphasised = paragraphs_of(doc)[1]
    cursor = text.createTextCursorByRange(emphasised)
    for suffix in ("", "Asian"):
        cursor.setPropertyValue("CharWeight" + suffix, 150.0)  # BOLD
        cursor.setPropertyValue("CharPosture" + suffix, uno.Enum("com.sun.star.awt.FontSlant", "ITALIC"))
    cursor.CharUnderline = 1  # SINGLE
    spacing = uno.createUnoStruct("com.sun.star.style.LineSpacing")
    spacing.Mode = 0  # PROP
    spacing.Height = 150
    emphasised.ParaLineSpacing = spacing
    table = doc.createInstance("com.sun.star.text.TextTable")
    table.initialize(2, 3)
    text.insertTextContent(text.getEnd(), table, False)
    table.getCellByName("B2").setString("合计")


# ---------------------------------------------------------------- Excel

EXCEL_ROWS = [["姓名", "语文", "数学", "总分"], ["张三", 90, 85, None], ["李四", 78, 92, None], ["王五", 88, None, None]]


def make_excel(doc):
    sheet = doc.Sheets.getByIndex(0)
    for r, row in enumerate(EXCEL_ROWS):
        for c, value in enumerate(row):
            cell = sheet.getCellByPosition(c, r)
            if isinstance(value, str):
                cell.setString(value)
            elif value is not None:
                cell.setValue(value)


def solve_excel(doc, mistake):
    sheet = doc.Sheets.getByIndex(0)
    sheet.getCellRangeByName("C4").setValue(59 if mistake == "value" else 95)
    sheet.getCellRangeByName("D2").setFormula("=B2+C2" if mistake == "formula" else "=SUM(B2:C2)")
    formats = doc.NumberFormats
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")
    code = "0.0" if mistake == "number-format" else "0.00"
    key = formats.queryKey(code, locale, False)
    if key == -1:
        key = formats.addNew(code, locale)
    sheet.getCellRangeByName("B2:C4").NumberFormat = key
    sheet.Name = "成绩" if mistake == "sheet-name" else "成绩表"


# ---------------------------------------------------------------- PowerPoint

LAYOUT_TITLE_SLIDE, LAYOUT_TITLE_CONTENT, LAYOUT_TITLE_ONLY = 0, 1, 19


def shapes_of(slide):
    return [slide.getByIndex(i) for i in range(slide.getCount())]


def make_powerpoint(doc):
    pages = doc.DrawPages
    first = pages.getByIndex(0)
    first.Layout = LAYOUT_TITLE_SLIDE
    for shape in shapes_of(first):
        if shape.getShapeType() == "com.sun.star.presentation.SubtitleShape":
            shape.setString("三年级二班")
    second = pages.insertNewByIndex(0)
    second.Layout = LAYOUT_TITLE_ONLY
    for shape in shapes_of(second):
        if shape.getShapeType() == "com.sun.star.presentation.TitleTextShape":
            shape.setString("活动安排")


def solve_powerpoint(doc, mistake):
    pages = doc.DrawPages
    first, second = pages.getByIndex(0), pages.getByIndex(1)
    for shape in shapes_of(first):
        if shape.getShapeType() == "com.sun.star.presentation.TitleTextShape":
            shape.setString("秋游计划" if mistake == "title" else "春游计划")
    if mistake != "layout":
        second.Layout = LAYOUT_TITLE_CONTENT
        for shape in shapes_of(second):
            if shape.getShapeType() == "com.sun.star.presentation.OutlinerShape":
                shape.setString("上午出发，中午野餐")
    transition = "DISSOLVE" if mistake == "transition" else "FADE"
    for i in range(pages.getCount()):
        page = pages.getByIndex(i)
        page.TransitionType = uno.getConstantByName("com.sun.star.animations.TransitionType." + transition)
        page.TransitionSubtype = uno.getConstantByName(
            "com.sun.star.animations.TransitionSubType." + ("DEFAULT" if transition == "DISSOLVE" else "CROSSFADE"))


# ---------------------------------------------------------------- jobs

def run(office, job):
    kind, path = job["kind"], job["file"]
    if job["action"] == "make":
        doc = office.new(kind)
        if kind == "word":
            make_word(doc, [WORD_TITLE] + WORD_BODY)
        elif kind == "large-word":
            # About the size asked for: a first try, then the body scaled to fit.
            target = int(job.get("bytes", 1000000))
            repeats = target // 200
            for attempt in range(3):
                make_word(doc, [WORD_TITLE] + WORD_BODY * repeats)
                store(doc, path)
                size = os.path.getsize(path)
                if abs(size - target) < target * 0.05:
                    break
                repeats = int(repeats * target / size)
                doc.close(True)
                doc = office.new(kind)
        elif kind == "probe-word":
            make_probe(doc)
        elif kind == "excel":
            make_excel(doc)
        else:
            make_powerpoint(doc)
        store(doc, path)
    else:
        doc = office.open(path)
        mistake = job.get("mistake", "")
        {"word": solve_word, "excel": solve_excel, "powerpoint": solve_powerpoint}[kind](doc, mistake)
        if job.get("save_as"):
            store(doc, job["save_as"])
        else:
            doc.store()
    doc.close(True)


def main(argv):
    if len(argv) == 2:
        with open(argv[1], encoding="utf-8") as f:
            jobs = json.load(f)
    elif len(argv) >= 4 and argv[1] in ("make", "solve"):
        jobs = [{"action": argv[1], "kind": argv[2], "file": argv[3],
                 "mistake": argv[4] if len(argv) > 4 else "", "save_as": argv[5] if len(argv) > 5 else ""}]
    else:
        print(__doc__, file=sys.stderr)
        return 2
    with Office() as office:
        for job in jobs:
            run(office, job)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
