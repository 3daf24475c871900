#!/usr/bin/python3
"""The student of the word sample in the exercise's own Writer, through its interface.

    office_student.py PIPE DOCUMENT_NAME RESULT.json [SAVED_COPY]

Connects to the exercise's office instance (its profile accepts on the pipe PIPE), finds
the window of DOCUMENT_NAME and writes to RESULT.json what the student sees: the menu
bar's titles (read through the accessibility tree), the interface language, the fonts
the font box offers, and the font box and size box after the choice. Then does what the
word sample asks through the interface's commands (the font box's .uno:CharFontName,
the size box's .uno:FontHeight, .uno:CenterPara, typing with .uno:InsertText), saves
with .uno:Save as Ctrl+S does, copies the saved file to SAVED_COPY and leaves the title
selected, so that a screenshot shows 黑体 and 二号 in the boxes.
"""
import json
import shutil
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

MENU_BAR = 35  # com.sun.star.accessibility.AccessibleRole.MENU_BAR


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe, seconds):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + seconds
    while True:
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            if time.time() > deadline:
                raise
            time.sleep(0.2)


def find_document(desktop, name, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        components = desktop.Components.createEnumeration()
        while components.hasMoreElements():
            c = components.nextElement()
            if hasattr(c, "URL") and uno.fileUrlToSystemPath(c.URL).endswith(name) and c.CurrentController:
                return c
        time.sleep(0.2)
    raise RuntimeError("no document " + name)


def menu_titles(window):
    todo = [window.getAccessibleContext()]
    while todo:
        context = todo.pop(0)
        for i in range(context.getAccessibleChildCount()):
            child = context.getAccessibleChild(i).getAccessibleContext()
            if child.getAccessibleRole() == MENU_BAR:
                return [child.getAccessibleChild(j).getAccessibleContext().getAccessibleName()
                        for j in range(child.getAccessibleChildCount())]
            todo.append(child)
    return []


class StateOf:
    """The state the interface shows for a command (what its box or button shows)."""

    def __init__(self, ctx, frame, command):
        import unohelper
        from com.sun.star.frame import XStatusListener

        class Listener(unohelper.Base, XStatusListener):
            def __init__(self):
                self.state = None

            def statusChanged(self, event):
                self.state = event.State

            def disposing(self, source):
                pass

        parser = ctx.ServiceManager.createInstanceWithContext("com.sun.star.util.URLTransformer", ctx)
        url = uno.createUnoStruct("com.sun.star.util.URL")
        url.Complete = ".uno:" + command
        _, url = parser.parseStrict(url)
        self.url = url
        self.dispatch = frame.queryDispatch(url, "", 0)
        self.listener = Listener()
        self.dispatch.addStatusListener(self.listener, url)

    def value(self):
        self.dispatch.removeStatusListener(self.listener, self.url)
        self.dispatch.addStatusListener(self.listener, self.url)
        return self.listener.state


def main(argv):
    pipe, name, result_path = argv[1], argv[2], argv[3]
    saved_copy = argv[4] if len(argv) > 4 else ""
    ctx = connect(pipe, 120)
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = find_document(desktop, name, 120)
    controller = doc.CurrentController
    frame = controller.Frame
    result = {}

    config = smgr.createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider", ctx)
    l10n = config.createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess",
                                              (prop("nodepath", "/org.openoffice.Setup/L10N"),))
    result["uiLocale"] = l10n.getByName("ooLocale")
    result["locale"] = l10n.getByName("ooSetupSystemLocale")
    result["menus"] = menu_titles(frame.ContainerWindow)
    result["fonts"] = sorted(set(f.Name for f in frame.ContainerWindow.getFontDescriptors()))
    result["document"] = uno.fileUrlToSystemPath(doc.URL)

    dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)

    def command(name, **args):
        dispatcher.executeDispatch(frame, ".uno:" + name, "", 0,
                                   tuple(prop(k.replace("_", "."), v) for k, v in args.items()))

    def font(family, size):
        # What choosing a name in the font box and a size in the size box sends.
        command("CharFontName", CharFontName_StyleName="", CharFontName_Pitch=2, CharFontName_CharSet=-1,
                CharFontName_Family=0, CharFontName_FamilyName=family)
        command("FontHeight", FontHeight_Height=float(size), FontHeight_Prop=100, FontHeight_Diff=0.0)

    text = doc.Text
    paragraphs = []
    enum = text.createEnumeration()
    while enum.hasMoreElements():
        p = enum.nextElement()
        if p.supportsService("com.sun.star.text.Paragraph") and p.getString().strip():
            paragraphs.append(p)
    title, body = paragraphs[0], paragraphs[1:]

    # 正文: 宋体 小四 (12 pt), first line indented by 2 characters (24 pt = 8.47 mm).
    cursor = text.createTextCursorByRange(body[0].getStart())
    cursor.gotoRange(body[-1].getEnd(), True)
    controller.select(cursor)
    font("宋体", 12)
    for p in body:
        p.ParaFirstLineIndent = 847
    # The last line: typed at the end of the text.
    command("GoToEndOfDoc")
    command("InsertPara")
    command("InsertText", Text="春天真美")
    # 标题: 黑体 二号 (22 pt), centred.
    controller.select(text.createTextCursorByRange(title))
    font("黑体", 22)
    command("CenterPara")
    command("Save")
    deadline = time.time() + 30
    while doc.isModified() and time.time() < deadline:
        time.sleep(0.2)
    result["saved"] = not doc.isModified()
    if saved_copy:
        shutil.copyfile(result["document"], saved_copy)

    # The title selected: what the font box and the size box show.
    controller.select(text.createTextCursorByRange(title.getStart()))
    shown = StateOf(ctx, frame, "CharFontName").value()
    result["fontBox"] = getattr(shown, "Name", "") if shown is not None else ""
    height = StateOf(ctx, frame, "FontHeight").value()
    result["sizeBox"] = getattr(height, "Height", 0.0) if height is not None else 0.0
    with open(result_path, "w", encoding="utf-8") as f:
        json.dump(result, f, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
