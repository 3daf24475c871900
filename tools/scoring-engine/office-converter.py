#!/usr/bin/python3
"""The scoring engine's warm converter: an office suite of its own, started ahead of the
grading and kept running, that turns documents into the form the engine reads on request.

    office-converter.py --socket PATH --profile DIR [--owner PID] [--idle SECONDS] [--after SECONDS]

It starts a headless soffice with the profile DIR (its own process group stays the
caller's, so whoever ends that group ends the office too), and once the office answers
it listens on the local socket PATH. One request per connection, one line of JSON each
way:

    {"in": "/tmp/x/document.doc", "out": "/tmp/x/out/document.fodt", "target": "fodt"}
    {"ok": true} | {"ok": false, "error": "..."}

It ends, removing the socket, when the process OWNER is gone, when no request came for
SECONDS (default 10800), when the office died, or on SIGTERM; the office ends with it.
"""
import argparse
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

# Export filters, and the document service each loads into.
FILTERS = {
    "docx": "MS Word 2007 XML",
    "fodt": "OpenDocument Text Flat XML",
    "fods": "OpenDocument Spreadsheet Flat XML",
    "fodp": "OpenDocument Presentation Flat XML",
}

SERVICES = {
    "docx": "com.sun.star.text.TextDocument",
    "fodt": "com.sun.star.text.TextDocument",
    "fods": "com.sun.star.sheet.SpreadsheetDocument",
    "fodp": "com.sun.star.presentation.PresentationDocument",
}


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def office_program():
    launcher = shutil.which(os.environ.get("PRAVIK_ENGINE_SOFFICE", "soffice"))
    if not launcher:
        return None
    binary = os.path.join(os.path.dirname(os.path.realpath(launcher)), "soffice.bin")
    return binary if os.access(binary, os.X_OK) else launcher


class Office:
    def __init__(self, profile):
        self.profile = profile
        self.pipe = "pravik_converter_%d" % os.getpid()
        self.proc = None
        self.desktop = None

    def start(self, limit_s=90):
        program = office_program()
        if not program:
            raise RuntimeError("no office program")
        os.makedirs(self.profile, exist_ok=True)
        args = [program, "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(self.profile)),
                "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                "--accept=pipe,name=%s;urp;" % self.pipe]
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + limit_s
        restarts = 0
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except NoConnectException:
                code = self.proc.poll()
                # 81: the office prepared a new profile and asks to be started again.
                if code == 81 and restarts < 2:
                    restarts += 1
                    self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL)
                elif code is not None or time.time() > deadline:
                    raise RuntimeError("the office did not start")
                time.sleep(0.05)
        self.ctx = ctx
        self.smgr = ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def load_model(self, source_url, target):
        """The document as a bare model: no frame and no view, so no page layout is
        computed (for a long text that is most of the loading time)."""
        detection = self.smgr.createInstanceWithContext("com.sun.star.document.TypeDetection", self.ctx)
        kind, _ = detection.queryTypeByDescriptor((prop("URL", source_url),), True)
        filter_name = ""
        for p in detection.getByName(kind) if kind else ():
            if p.Name == "PreferredFilter":
                filter_name = p.Value
        if not filter_name:
            return None
        model = self.smgr.createInstanceWithContext(SERVICES[target], self.ctx)
        model.load((prop("URL", source_url), prop("FilterName", filter_name), prop("ReadOnly", True),
                    prop("Hidden", True), prop("MacroExecutionMode", 0)))
        return model

    def convert(self, source, target_path, target):
        source_url = uno.systemPathToFileUrl(source)
        try:
            doc = self.load_model(source_url, target)
        except Exception:  # a document the bare model does not take: the usual way
            doc = None
        if doc is None:
            doc = self.desktop.loadComponentFromURL(
                source_url, "_blank", 0, (prop("Hidden", True), prop("ReadOnly", True), prop("MacroExecutionMode", 0)))
        if doc is None:
            raise RuntimeError("cannot open")
        try:
            doc.storeToURL(uno.systemPathToFileUrl(target_path),
                           (prop("FilterName", FILTERS[target]), prop("Overwrite", True)))
        finally:
            doc.close(True)

    def stop(self):
        if self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:
                pass
        if self.proc is not None:
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def owner_alive(pid):
    if not pid:
        return True
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def answer(conn, office):
    conn.settimeout(10)
    data = b""
    while not data.endswith(b"\n") and len(data) < 65536:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    try:
        req = json.loads(data.decode("utf-8"))
        source, out, target = req["in"], req["out"], req["target"]
        if target not in FILTERS:
            raise ValueError("target")
    except (ValueError, KeyError, TypeError, UnicodeDecodeError):
        reply = {"ok": False, "error": "bad request"}
    else:
        try:
            office.convert(source, out, target)
            reply = {"ok": True}
        except Exception as e:  # the office's own errors come as UNO exceptions
            reply = {"ok": False, "error": str(e)[:200]}
    conn.settimeout(10)
    conn.sendall(json.dumps(reply).encode("utf-8") + b"\n")


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--socket", required=True)
    ap.add_argument("--profile", required=True)
    ap.add_argument("--owner", type=int, default=0)
    ap.add_argument("--idle", type=int, default=10800)
    ap.add_argument("--after", type=float, default=0)  # wait before starting the office
    a = ap.parse_args(argv[1:])

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    office = Office(a.profile)
    server = None
    try:
        deadline = time.time() + a.after
        while not stopping and time.time() < deadline and owner_alive(a.owner):
            time.sleep(0.2)
        if stopping or not owner_alive(a.owner):
            return 0
        office.start()
        if os.path.exists(a.socket):
            os.unlink(a.socket)
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        old = os.umask(0o077)
        try:
            server.bind(a.socket)
        finally:
            os.umask(old)
        server.listen(4)
        last = time.time()
        while not stopping and office.alive() and owner_alive(a.owner) and time.time() - last < a.idle:
            ready, _, _ = select.select([server], [], [], 1.0)
            if not ready:
                continue
            conn, _ = server.accept()
            with conn:
                try:
                    answer(conn, office)
                except OSError:
                    pass
            last = time.time()
    except RuntimeError as e:
        print("office-converter: %s" % e, file=sys.stderr)
        return 1
    finally:
        if server is not None:
            server.close()
            try:
                os.unlink(a.socket)
            except OSError:
                pass
        office.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
