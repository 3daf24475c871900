#!/usr/bin/python3
"""The scoring engine's warm converter: an office suite of its own, started ahead of the
grading and kept running, that turns documents into the form the engine reads on request.

    office-converter.py --socket PATH --profile DIR [--owner PID] [--idle SECONDS] [--after SECONDS]
                        [--watchdog SECONDS]

It starts a headless soffice with the profile DIR (its own process group stays the
caller's, so whoever ends that group ends the office too), and once the office answers
it listens on the local socket PATH. The folder of PATH must be private (a folder of
this user's alone, no access for others; made so when it does not exist); connections
of another user are closed unanswered. One request per connection, one line of JSON
in, two lines out: an acknowledgement as soon as the request is read, the result when
the conversion ends:

    {"in": "/tmp/x/document.doc", "out": "/tmp/x/out/document.fodt", "target": "fodt", "limit_ms": 60000}
    {"accepted": true}
    {"ok": true} | {"ok": false, "error": "..."}

A request that is not such a line (not JSON, not an object, nested, longer than
MAX_REQUEST_BYTES, without its newline, or not complete within REQUEST_SECONDS) is
answered with {"ok": false, "error": ...} alone; each connection is read on its own
thread, so a client that stalls holds up nobody else. Conversions run one at a time; one
that takes longer than its limit (limit_ms, at most --watchdog, default 60 s) ends the
office, is answered with an error, and the office is started again for the next ones.

It ends, removing the socket and its folder, when the process OWNER is gone, when no
request came for SECONDS (default 10800), when the office died, or on SIGTERM; the
office ends with it.
"""
import argparse
import json
import os
import secrets
import select
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import threading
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

# What a request may be: one line of at most this many bytes, complete within this
# time, an object of strings and a number (no nesting).
MAX_REQUEST_BYTES = 64 * 1024
REQUEST_SECONDS = 5
MAX_REQUEST_DEPTH = 1
# Connections served at the same time; more are closed at once.
MAX_CLIENTS = 8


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
        self.proc = None
        self.desktop = None
        # Set while the watchdog's office is replaced by a new one.
        self.recovering = False

    def start(self, limit_s=90):
        program = office_program()
        if not program:
            raise RuntimeError("no office program")
        os.makedirs(self.profile, exist_ok=True)
        # The office's own listener: a name nobody else can guess, new for each start.
        pipe = "pravik_converter_" + secrets.token_hex(16)
        args = [program, "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(self.profile)),
                "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                "--accept=pipe,name=%s;urp;" % pipe]
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + limit_s
        restarts = 0
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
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
        return self.recovering or (self.proc is not None and self.proc.poll() is None)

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

    def kill(self):
        """Ends a hung office at once: the conversion waiting on it then fails."""
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def stop(self):
        if self.desktop is not None and self.proc is not None and self.proc.poll() is None:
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


def private_folder(path):
    """The folder of the socket: made for this user alone when it does not exist; an
    existing one must be a real folder of this user that nobody else may enter. Also
    whether it is the converter's own (made here, or by the client for it), to be
    removed when it ends."""
    folder = os.path.dirname(os.path.abspath(path))
    own = os.path.basename(folder).startswith("pravik-converter-")
    try:
        os.mkdir(folder, 0o700)
        own = True
    except FileExistsError:
        pass
    st = os.lstat(folder)
    if not stat.S_ISDIR(st.st_mode) or st.st_uid != os.geteuid() or st.st_mode & 0o077:
        raise RuntimeError("the socket folder %s is not private" % folder)
    return folder, own


def peer_uid(conn):
    creds = conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    return struct.unpack("3i", creds)[1]


class BadRequest(Exception):
    pass


def read_line(conn):
    """The request line (without its newline), read within REQUEST_SECONDS."""
    deadline = time.monotonic() + REQUEST_SECONDS
    data = b""
    while b"\n" not in data:
        if len(data) > MAX_REQUEST_BYTES:
            raise BadRequest("request too long")
        left = deadline - time.monotonic()
        if left <= 0:
            raise BadRequest("request incomplete")
        conn.settimeout(left)
        try:
            chunk = conn.recv(4096)
        except socket.timeout:
            raise BadRequest("request incomplete")
        if not chunk:
            raise BadRequest("bad request")  # ended without its newline
        data += chunk
    line = data[:data.index(b"\n")]
    if len(line) > MAX_REQUEST_BYTES:
        raise BadRequest("request too long")
    return line


def nesting(line):
    """How deep arrays and objects nest in a JSON text (strings skipped)."""
    depth = deepest = 0
    in_string = escaped = False
    for c in line:
        if in_string:
            if escaped:
                escaped = False
            elif c == 0x5C:  # backslash
                escaped = True
            elif c == 0x22:  # quote
                in_string = False
        elif c == 0x22:
            in_string = True
        elif c in (0x5B, 0x7B):  # [ {
            depth += 1
            deepest = max(deepest, depth)
        elif c in (0x5D, 0x7D):
            depth -= 1
    return deepest


def parse_request(line, watchdog_s):
    """(source, out, target, limit in seconds) of a request line."""
    if nesting(line) > MAX_REQUEST_DEPTH:
        raise BadRequest("bad request")
    try:
        req = json.loads(line.decode("utf-8"))
    except (ValueError, UnicodeDecodeError, RecursionError):
        raise BadRequest("bad request")
    if not isinstance(req, dict):
        raise BadRequest("bad request")
    source, out, target = req.get("in"), req.get("out"), req.get("target")
    if not all(isinstance(v, str) and v for v in (source, out, target)) or target not in FILTERS:
        raise BadRequest("bad request")
    if not os.path.isabs(source) or not os.path.isabs(out) or "\0" in source + out:
        raise BadRequest("bad request")
    limit = req.get("limit_ms", watchdog_s * 1000)
    if isinstance(limit, bool) or not isinstance(limit, (int, float)) or not limit > 0:
        raise BadRequest("bad request")
    return source, out, target, max(1.0, min(watchdog_s, limit / 1000.0))


def send(conn, reply):
    conn.settimeout(10)
    conn.sendall(json.dumps(reply).encode("utf-8") + b"\n")


class Converter:
    def __init__(self, office, watchdog_s):
        self.office = office
        self.watchdog_s = watchdog_s
        self.busy = threading.Lock()  # one conversion at a time
        self.clients = threading.BoundedSemaphore(MAX_CLIENTS)
        self.last = time.time()

    def convert(self, source, out, target, limit_s):
        with self.busy:
            if not self.office.alive():
                return {"ok": False, "error": "the office has ended"}
            hung = threading.Event()

            def end_hung():
                hung.set()
                self.office.recovering = True
                self.office.kill()

            timer = threading.Timer(limit_s, end_hung)
            timer.daemon = True
            timer.start()
            try:
                self.office.convert(source, out, target)
                reply = {"ok": True}
            except Exception as e:  # the office's own errors come as UNO exceptions
                reply = {"ok": False, "error": str(e)[:200]}
            finally:
                timer.cancel()
            if hung.is_set():
                reply = {"ok": False, "error": "the conversion took longer than %g s" % limit_s}
                try:
                    self.office.start()
                except Exception as e:
                    print("office-converter: %s" % e, file=sys.stderr)
                finally:
                    self.office.recovering = False
            return reply

    def serve(self, conn):
        """One connection, on its own thread: nothing it sends ends the converter."""
        try:
            with conn:
                if peer_uid(conn) != os.geteuid():
                    return  # another user's: closed unanswered
                try:
                    source, out, target, limit_s = parse_request(read_line(conn), self.watchdog_s)
                except BadRequest as e:
                    send(conn, {"ok": False, "error": str(e)})
                    return
                self.last = time.time()
                send(conn, {"accepted": True})
                reply = self.convert(source, out, target, limit_s)
                self.last = time.time()
                send(conn, reply)
        except Exception as e:  # a client gone, a reply that could not be sent
            print("office-converter: request: %s" % e.__class__.__name__, file=sys.stderr)
        finally:
            self.clients.release()

    def accept(self, server):
        conn, _ = server.accept()
        if not self.clients.acquire(blocking=False):
            conn.close()
            return
        try:
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()
        except Exception:
            conn.close()
            self.clients.release()


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--socket", required=True)
    ap.add_argument("--profile", required=True)
    ap.add_argument("--owner", type=int, default=0)
    ap.add_argument("--idle", type=int, default=10800)
    ap.add_argument("--after", type=float, default=0)  # wait before starting the office
    ap.add_argument("--watchdog", type=float, default=60)  # the longest conversion
    a = ap.parse_args(argv[1:])

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    office = Office(a.profile)
    server = None
    folder, own = None, False
    try:
        folder, own = private_folder(a.socket)
        deadline = time.time() + a.after
        while not stopping and time.time() < deadline and owner_alive(a.owner):
            time.sleep(0.2)
        if stopping or not owner_alive(a.owner):
            return 0
        office.start()
        if os.path.lexists(a.socket):
            os.unlink(a.socket)
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        old = os.umask(0o077)
        try:
            server.bind(a.socket)
        finally:
            os.umask(old)
        server.listen(MAX_CLIENTS)
        converter = Converter(office, max(1.0, a.watchdog))
        while not stopping and office.alive() and owner_alive(a.owner) and time.time() - converter.last < a.idle:
            ready, _, _ = select.select([server], [], [], 1.0)
            if ready:
                try:
                    converter.accept(server)
                except OSError:
                    pass
    except (RuntimeError, OSError) as e:
        print("office-converter: %s" % e, file=sys.stderr)
        return 1
    finally:
        if server is not None:
            server.close()
            try:
                os.unlink(a.socket)
            except OSError:
                pass
        if own:
            try:
                os.rmdir(folder)  # only when nothing else is in it
            except OSError:
                pass
        office.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
