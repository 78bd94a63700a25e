#!/usr/bin/python3
"""The game in the browser, end to end: websocketd started with the command
line of packaging/flanbash-web.service (the build's door, the tree's page and
port drop file, a free port on 127.0.0.1, the unit's limits applied with
prlimit), and Debian's headless Chromium driven through the DevTools
protocol (over a pipe) as a caller's browser.

  web_call.py --case CASE --flanbash BIN --flaninst BIN --render BIN --top DIR --out DIR

Cases:
  page       the page and its files over HTTP, with their headers; the
             page's HTML holds none of the game's text
  call       a whole call in the browser: the keys a terminal sends, the
             login, the title's art cell by cell against libvterm's screen
             of the same bytes, a screenshot (OUT/web-title.png), the end of
             the call told, and a new call only when asked
  hangup     a page closed mid-call ends the call as a hang-up does, and
             the door knew the caller's address
  full       a page that finds every line busy says so; its button calls
             again
  tls        the page and a call over https and wss with a self-signed pair
  bad-input  a message of hundreds of megabytes, a flood of frames,
             handshakes that never finish, connections held open without a
             call: each bounded

Prints "ok: ..." or "FAILED: ..." per check and "N passed, N failed"; exits
77 (skipped) when chromium or websocketd is missing.
"""

import argparse
import base64
import fcntl
import json
import os
import re
import shlex
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
passed = 0
failed = 0


def ok(what):
    global passed
    passed += 1
    print("ok: " + what, flush=True)


def bad(what, detail=""):
    global failed
    failed += 1
    print("FAILED: " + what, flush=True)
    if detail:
        print("    " + str(detail).replace("\n", "\n    "), flush=True)


def check(condition, what, detail=""):
    if condition:
        ok(what)
    else:
        bad(what, detail)
    return condition


def until(predicate, seconds, step=0.05):
    """Polls `predicate` until it gives something true or `seconds` pass."""
    end = time.monotonic() + seconds
    while True:
        got = predicate()
        if got or time.monotonic() >= end:
            return got
        time.sleep(step)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def unit_settings(path):
    """The unit's [Service] keys; ExecStart as the words systemd splits."""
    keys = {}
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if "=" in line and not line.startswith("#"):
            name, value = line.split("=", 1)
            keys[name] = value
    return keys


def descendants(pid):
    out = []
    for child in children(pid):
        out += [child] + descendants(child)
    return out


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    """The processes `pid` started, from any of its threads."""
    found = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                found += [int(p) for p in f.read().split()]
    except OSError:
        pass
    return found


class Bridge:
    """websocketd as flanbash-web.service starts it, in a new game."""

    def __init__(self, args, work, tls=None):
        self.port = free_port()
        self.game = os.path.join(work, "game")
        os.makedirs(self.game, exist_ok=True)
        subprocess.run([args.flaninst, "--yes"], cwd=self.game, check=True, stdout=subprocess.DEVNULL)
        unit = unit_settings(os.path.join(args.top, "packaging", "flanbash-web.service"))
        self.limits = unit
        line = unit["ExecStart"].replace("$FLANBASH_WEB_TLS", tls or "")
        line = line.replace("--port=8023", "--port=%d --address=127.0.0.1" % self.port)
        line = line.replace("/usr/share/games/flanbash/web", os.path.join(args.top, "web"))
        line = line.replace("/usr/games/flanbash", args.flanbash)
        line = line.replace("/etc/flanbash/port/DORINFO1.DEF", os.path.join(args.top, "packaging", "port", "DORINFO1.DEF"))
        self.log_path = os.path.join(work, "websocketd.log")
        self.calls_path = os.path.join(work, "calls.log")
        # The doors' records of their calls, which the unit hands to the
        # journal, go to a file of the test's.
        line = line.replace("/usr/bin/logger -t flanbash", "cat >>" + self.calls_path)
        words = shlex.split(line)
        self.command = words
        limits = ["prlimit", "--as=" + unit["LimitAS"], "--nofile=" + unit["LimitNOFILE"], "--core=0", "--"]
        self.log_file = open(self.log_path, "wb")
        self.proc = subprocess.Popen(limits + words, cwd=self.game, stdin=subprocess.DEVNULL, stdout=self.log_file,
                                     stderr=subprocess.STDOUT)
        self.scheme = "https" if tls else "http"
        if not until(self.listening, 10):
            raise RuntimeError("websocketd did not listen: " + self.log())

    def listening(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
            return True
        except OSError:
            return False

    def url(self):
        return "%s://127.0.0.1:%d/" % (self.scheme, self.port)

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def calls(self):
        """The doors' records of their calls."""
        try:
            with open(self.calls_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def doors(self):
        return children(self.proc.pid)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log_file.close()


def chromium_path():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """Headless Chromium, spoken to over --remote-debugging-pipe."""

    def __init__(self, work):
        self.profile = tempfile.mkdtemp(dir=work, prefix="chromium-")
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        command = [chromium_path(), "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
                   "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                   "--ignore-certificate-errors", "--user-data-dir=" + self.profile, "--window-size=880,780",
                   "about:blank"]
        # The pipe's ends become descriptors 3 (commands) and 4 (answers),
        # each first moved above them so that neither lands on the other.
        def pipe_ends():
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_chrome_r, from_chrome_w)]
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)

        self.log_path = os.path.join(self.profile, "chromium.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(command, pass_fds=(3, 4), preexec_fn=pipe_ends, stdin=subprocess.DEVNULL,
                                         stdout=log, stderr=log)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.pending = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def _read_message(self, timeout):
        while b"\0" not in self.pending:
            import select
            ready, _, _ = select.select([self.from_chrome], [], [], timeout)
            if not ready:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self.from_chrome, 1 << 20)
            if not chunk:
                raise EOFError("chromium closed its pipe")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message(timeout)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def pump(self, seconds=0.0):
        """Takes the events that came, waiting up to `seconds` for one."""
        try:
            while True:
                self.events.append(self._read_message(seconds))
                seconds = 0
        except TimeoutError:
            pass

    def open_page(self, url):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.target = target
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.send("Network.enable")
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Page.navigate", {"url": url})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("page: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def screen(self):
        return self.evaluate(SCREEN_JS)

    def screen_text(self):
        screen = self.screen()
        if not screen:
            return ""
        return "\n".join("".join(cell[0] for cell in row) for row in screen["rows"])

    def sees(self, text, seconds=15):
        return until(lambda: text in self.screen_text(), seconds, 0.1)

    def status(self):
        # Empty until the page is there.
        return self.evaluate("(document.getElementById('status') || {}).textContent || ''")

    def type_text(self, text):
        for ch in text:
            self.send("Input.dispatchKeyEvent", {"type": "keyDown", "text": ch, "key": ch,
                                                 "unmodifiedText": ch})
            self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": ch})

    def press(self, key):
        code, key_name, vk, text = KEYS[key]
        down = {"type": "rawKeyDown" if not text else "keyDown", "key": key_name, "code": code,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key_name, "code": code,
                                             "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk})

    def frames(self, kind):
        """The payloads of the WebSocket frames sent or received so far."""
        self.pump()
        out = []
        for event in self.events:
            if event.get("method") == "Network.webSocketFrame" + kind:
                response = event["params"]["response"]
                data = response["payloadData"]
                out.append(base64.b64decode(data) if response["opcode"] == 2 else data.encode())
        return out

    def sockets_opened(self):
        self.pump()
        return sum(1 for e in self.events if e.get("method") == "Network.webSocketCreated")

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close_page(self):
        self.send("Target.closeTarget", {"targetId": self.target}, session=False)
        self.session = None

    def quit(self):
        try:
            self.send("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_chrome)
        os.close(self.from_chrome)


# The screen xterm.js shows: per cell its character, foreground and
# background (palette index; -1 the default) and bold.
SCREEN_JS = """(() => {
  const t = window.flanbashTerminal;
  if (!t) return null;
  const b = t.buffer.active, rows = [];
  for (let y = 0; y < t.rows; ++y) {
    const line = b.getLine(b.viewportY + y), row = [];
    for (let x = 0; x < t.cols; ++x) {
      const c = line.getCell(x);
      row.push([c.getChars() || " ", c.isFgDefault() ? -1 : c.getFgColor(), c.isBgDefault() ? -1 : c.getBgColor(),
                c.isBold() ? 1 : 0]);
    }
    rows.push(row);
  }
  return {rows: rows, cols: t.cols, lines: t.rows};
})()"""

# Named keys as DevTools types them: code, key, virtual key code, text.
KEYS = {
    "Up": ("ArrowUp", "ArrowUp", 38, ""), "Down": ("ArrowDown", "ArrowDown", 40, ""),
    "Right": ("ArrowRight", "ArrowRight", 39, ""), "Left": ("ArrowLeft", "ArrowLeft", 37, ""),
    "Home": ("Home", "Home", 36, ""), "End": ("End", "End", 35, ""),
    "F1": ("F1", "F1", 112, ""), "F2": ("F2", "F2", 113, ""), "F4": ("F4", "F4", 115, ""),
    "F5": ("F5", "F5", 116, ""), "F10": ("F10", "F10", 121, ""), "F12": ("F12", "F12", 123, ""),
    "Backspace": ("Backspace", "Backspace", 8, ""), "Enter": ("Enter", "Enter", 13, "\r"),
    "Escape": ("Escape", "Escape", 27, ""),
}

# What the door's key decoder takes as each key: the xterm sequences
# (CSI or SS3 for the cursor keys, as the cursor-key mode chooses), DEL for
# Backspace, CR for Enter.
KEY_BYTES = {
    "Up": {b"\x1b[A", b"\x1bOA"}, "Down": {b"\x1b[B", b"\x1bOB"}, "Right": {b"\x1b[C", b"\x1bOC"},
    "Left": {b"\x1b[D", b"\x1bOD"}, "Home": {b"\x1b[H", b"\x1bOH", b"\x1b[1~"}, "End": {b"\x1b[F", b"\x1bOF", b"\x1b[4~"},
    "F1": {b"\x1bOP", b"\x1b[11~"}, "F2": {b"\x1bOQ", b"\x1b[12~"}, "F4": {b"\x1bOS", b"\x1b[14~"},
    "F5": {b"\x1b[15~"}, "F10": {b"\x1b[21~"}, "F12": {b"\x1b[24~"},
    "Backspace": {b"\x7f", b"\x08"}, "Enter": {b"\r"}, "Escape": {b"\x1b"},
}


def bright(fg, bold):
    """A bold colour of the eight is drawn as its bright one, on both sides."""
    return fg + 8 if bold and 0 <= fg < 8 else fg


# --- the page over HTTP ----------------------------------------------------

def http_get(bridge, path, context=None, headers="", whole=True):
    """The response's head and body; with `whole` False only what came
    with the head (a refusal that keeps its connection)."""
    with socket.create_connection(("127.0.0.1", bridge.port), timeout=10) as raw:
        s = context.wrap_socket(raw, server_hostname="localhost") if context else raw
        close = "" if "Connection:" in headers else "Connection: close\r\n"
        s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n%s%s\r\n" % (path, bridge.port, close, headers)).encode())
        data = b""
        while whole or b"\r\n\r\n" not in data:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        return head.decode("latin-1"), body


def case_page(args, work):
    bridge = Bridge(args, work)
    try:
        head, body = http_get(bridge, "/")
        check(head.startswith("HTTP/1.1 200"), "the page is served on the bridge's port", head)
        index = open(os.path.join(args.top, "web", "index.html"), "rb").read()
        check(body == index, "the page is web/index.html as it is")
        for header in ("Content-Security-Policy: default-src 'self'", "X-Content-Type-Options: nosniff"):
            check(header in head, "the page's response says " + header, head)
        head, body = http_get(bridge, "/xterm/xterm.js")
        check(head.startswith("HTTP/1.1 200") and body == open(os.path.join(args.top, "web", "xterm", "xterm.js"), "rb").read(),
              "xterm.js is served from the tree's pinned copy")
        version = open(os.path.join(args.top, "web", "xterm", "VERSION")).read()
        check(version.startswith("@xterm/xterm 6.0.0"), "the pinned xterm.js names its version", version)
        # The page draws the game into the terminal alone: no script puts
        # text into the page's HTML.
        script = open(os.path.join(args.top, "web", "flanbash.js"), encoding="utf-8").read()
        check(not re.search(r"innerHTML|outerHTML|insertAdjacentHTML|document\.write", script),
              "the page's script writes no HTML")
        # Another site's page may not open a call in its visitor's browser.
        key = base64.b64encode(os.urandom(16)).decode()
        head, _ = http_get(bridge, "/", headers="Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                           "Sec-WebSocket-Version: 13\r\nOrigin: http://elsewhere.example\r\n" % key, whole=False)
        check(head.startswith("HTTP/1.1 403"), "a socket opened from another site's page is refused", head)
        check(not bridge.doors(), "and starts no door")
    finally:
        bridge.stop()


# --- a call in the browser ------------------------------------------------

def answer_all(browser, steps):
    """Types each answer, then Enter, once its prompt shows; the prompt
    never shown, or None."""
    for prompt, answer in steps:
        if not browser.sees(prompt):
            return prompt
        browser.type_text(answer)
        browser.press("Enter")
    return None


def login(browser, first, last, password):
    return answer_all(browser, [("Please type your First name", first), ("Now type your last name", last),
                                ("Do I have it right", "y"), ("Password (6 characters or more)", password),
                                ("The same password again", password)])


def case_call(args, work):
    bridge = Bridge(args, work)
    browser = Browser(work)
    try:
        start = time.monotonic()
        browser.open_page(bridge.url())
        if not check(browser.sees("Please type your First name"), "the page shows the door's first question",
                     browser.screen_text()):
            return
        ok("page load to the first question: %.2f s" % (time.monotonic() - start))
        check(browser.status().startswith("Connected"), "the page says it is connected", browser.status())
        where = browser.evaluate("document.getElementById('where').textContent")
        check("127.0.0.1:%d" % bridge.port in where, "the page says where the caller is", where)
        screen = browser.screen()
        check(screen["cols"] == 80 and screen["lines"] == 25, "the terminal is 80 x 25")

        # Each key goes out as the bytes the door's decoder takes for it.
        sent_before = len(browser.frames("Sent"))
        # F10, the sysop's key at the console, is only a key from a caller.
        names = ("Up", "Down", "Right", "Left", "Home", "End", "F1", "F2", "F4", "F5", "F10", "F12", "Escape")
        for key in names:
            browser.press(key)
        until(lambda: len(browser.frames("Sent")) >= sent_before + len(names), 5)
        sent = browser.frames("Sent")[sent_before:]
        wrong = [(k, s) for k, s in zip(names, sent) if s not in KEY_BYTES[k]]
        check(len(sent) == len(names) and not wrong, "arrows, Home, End, F-keys and Esc go out as a terminal sends them",
              "sent %r; wrong %r" % (sent, wrong))
        # Backspace and Enter, in the name itself, once the door has taken
        # the Esc alone (a letter right after it would make one key of the two).
        time.sleep(0.5)
        browser.type_text("annx")
        browser.press("Backspace")
        sent_mark = len(browser.frames("Sent"))
        browser.press("Enter")
        until(lambda: len(browser.frames("Sent")) > sent_mark, 5)
        tail = b"".join(browser.frames("Sent")[sent_before + len(names):])
        check(tail == b"annx\x7f\r", "letters, Backspace and Enter go out as DEL and CR", repr(tail))
        missing = answer_all(browser, [("Now type your last name", "able"), ("Do I have it right", "y"),
                                       ("Password (6 characters or more)", "custard-1"),
                                       ("The same password again", "custard-1")])
        check(missing is None and "Ann Able" in browser.screen_text(), "the name typed with a Backspace is Ann Able",
              "%s: %s" % (missing, browser.screen_text()))
        if not check(browser.sees("Do you want color"), "the login took the password", browser.screen_text()):
            return
        received_mark = len(browser.frames("Received"))
        browser.type_text("y")
        browser.press("Enter")
        if not check(browser.sees("Do You Need Instructions"), "the title is shown", browser.screen_text()):
            return
        # Everything the door sent, drawn by libvterm, beside xterm.js.
        time.sleep(0.3)
        received = b"".join(browser.frames("Received"))
        rendered = subprocess.run([args.render], input=received, capture_output=True, check=True).stdout
        expected = [json.loads(line) for line in rendered.decode("utf-8").splitlines()]
        shown = browser.screen()["rows"]
        differ = []
        art_cells = 0
        for y in range(25):
            for x in range(80):
                want, got = expected[y][x], shown[y][x]
                # A blank shows its background alone.
                fore_differs = want[0] != " " and bright(want[1], want[3]) != bright(got[1], got[3])
                if want[0] != got[0] or want[2] != got[2] or fore_differs:
                    differ.append("row %d column %d: libvterm %r, xterm.js %r" % (y + 1, x + 1, want, got))
                if got[0] in "█▓▒░▄▀▌▐":
                    art_cells += 1
        check(not differ, "the title in xterm.js is libvterm's screen of the door's bytes, cell by cell (80 x 25)",
              "\n".join(differ[:12]) + ("\n... %d cells differ" % len(differ) if len(differ) > 12 else ""))
        check(art_cells > 200, "the title's art is drawn in the PC's block characters (%d cells)" % art_cells)
        check(received_mark > 0 and b"\xe2\x96" in received, "the door sent its art as UTF-8")
        outside = browser.evaluate("[document.title, document.querySelector('header').innerText,"
                                   " document.getElementById('status').innerText].join('|')")
        check("Instructions" not in outside and "Ann Able" not in outside and outside.startswith("Flanbash: a call"),
              "nothing of the game's text outside the terminal", outside)
        shot = os.path.join(args.out, "web-title.png")
        browser.screenshot(shot)
        ok("screenshot of the title: " + shot)

        # The call to its end (one player: too few to play), told on the page.
        for prompt, answer in (("Do You Need Instructions", "N"), ("register to Play", "Y"), ("Hit any key", "x")):
            if not browser.sees(prompt):
                bad("the call's end: never saw " + prompt, browser.screen_text())
                return
            browser.type_text(answer)
        ended = until(lambda: "has ended" in browser.status(), 20, 0.1)
        check(ended, "the page tells the caller that the call has ended", browser.status())
        check(browser.evaluate("!document.getElementById('again').hidden"), "and offers to call again")
        browser.screenshot(os.path.join(args.out, "web-ended.png"))
        opened = browser.sockets_opened()
        browser.pump(2.0)
        check(browser.sockets_opened() == opened, "no new call without the caller's asking")
        browser.evaluate("document.getElementById('again').click()")
        check(browser.sees("Please type your First name") and browser.sockets_opened() == opened + 1,
              "the button makes one new call", browser.screen_text())
    finally:
        browser.quit()
        bridge.stop()


def case_hangup(args, work):
    bridge = Bridge(args, work)
    browser = Browser(work)
    try:
        browser.open_page(bridge.url())
        stuck = login(browser, "bob", "baker", "meringue-2") or answer_all(browser, [("Do you want color", "y")])
        if not check(stuck is None and browser.sees("Do You Need Instructions"), "a caller logged in and sees the title",
                     "%s: %s" % (stuck, browser.screen_text())):
            return
        doors = bridge.doors()
        check(len(doors) == 1, "one door for the call", doors)
        browser.close_page()
        gone = until(lambda: not bridge.doors(), 10)
        check(gone, "closing the page ends the door", bridge.doors())
        # The port's drop file names nobody: the record names who logged in.
        log = until(lambda: re.search(r"^flanbash: call of \"Bob Baker\" .*: \d+ min \d+ s, hung up$", bridge.calls(),
                                      re.M), 5)
        check(log and bridge.calls().count("flanbash: call of") == 1, "the door's record says the call hung up",
              bridge.calls() + bridge.log()[-800:])
        check(re.search(r"call of .* from 127\.0\.0\.1 port \d+: ", bridge.calls()),
              "the door knew the caller's address", bridge.calls())
    finally:
        browser.quit()
        bridge.stop()


def case_full(args, work):
    bridge = Bridge(args, work)
    browser = Browser(work)
    held = []
    try:
        most = int(re.search(r"--maxforks=(\d+)", " ".join(bridge.command)).group(1))
        for _ in range(most):
            held.append(upgrade(bridge.port))
        check(until(lambda: len(bridge.doors()) == most, 10), "%d calls at once fill the board" % most)
        browser.open_page(bridge.url())
        told = until(lambda: "did not take the call" in (browser.status() or ""), 15, 0.1)
        check(told, "the page tells the caller the board did not take the call", browser.status())
        check(len(bridge.doors()) == most, "and no door more was started")
        held.pop().close()
        until(lambda: len(bridge.doors()) < most, 10)
        browser.evaluate("document.getElementById('again').click()")
        check(browser.sees("Please type your First name"), "once a line is free the button's call gets through",
              browser.screen_text())
    finally:
        for s in held:
            s.close()
        browser.quit()
        bridge.stop()


def case_tls(args, work):
    key, cert = os.path.join(work, "key.pem"), os.path.join(work, "cert.pem")
    # The sysop guide's self-signed pair for a test board.
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    bridge = Bridge(args, work, tls="--ssl --sslcert=%s --sslkey=%s" % (cert, key))
    browser = Browser(work)
    try:
        context = ssl.create_default_context(cafile=cert)
        context.check_hostname = False
        head, body = http_get(bridge, "/", context=context)
        check(head.startswith("HTTP/1.1 200") and b"Flanbash" in body, "the page over https with the named pair", head)
        head, _ = http_get(bridge, "/")
        check(" 200 " not in head.split("\r\n")[0], "and nothing served in the clear on that port", head[:60])
        browser.open_page(bridge.url())
        check(browser.sees("Please type your First name", 30), "a call over wss reaches the door's login",
              "%s\n%s\n%s" % (browser.status(), browser.screen_text().strip(), bridge.log()[-1500:]))
    finally:
        browser.quit()
        bridge.stop()


# --- bad input -------------------------------------------------------------

def upgrade(port, path="/"):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:%d\r\n\r\n"
               % (path, port, key, port)).encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = s.recv(4096)
        if not chunk:
            break
        head += chunk
    if not head.startswith(b"HTTP/1.1 101"):
        raise RuntimeError("no upgrade: %r" % head[:80])
    return s


def frame(payload):
    """A masked binary frame, as a browser sends one."""
    header = bytes([0x82])
    n = len(payload)
    if n < 126:
        header += bytes([0x80 | n])
    elif n < 65536:
        header += bytes([0x80 | 126]) + struct.pack(">H", n)
    else:
        header += bytes([0x80 | 127]) + struct.pack(">Q", n)
    return header + b"\0\0\0\0" + payload


def wait_door_asks(bridge, sock):
    """Reads the call's bytes until the door asks the caller's name."""
    sock.settimeout(10)
    seen = b""
    while b"First name" not in seen:
        chunk = sock.recv(65536)
        if not chunk:
            return False
        seen += chunk
    return True


def case_bad_input(args, work):
    bridge = Bridge(args, work)
    try:
        # A call under way, which the attacks below must not starve.
        caller = upgrade(bridge.port)
        check(wait_door_asks(bridge, caller), "a caller's door asks the name")

        # A flood of small frames: websocketd writes each to the door's
        # standard input and reads no more while the door has not taken it.
        flood = upgrade(bridge.port)
        check(wait_door_asks(bridge, flood), "a flooder's door asks the name")
        flood.setblocking(False)
        burst = frame(b"a" * 100) * 2000
        pending, sent, start, peak, closed = b"", 0, time.monotonic(), 0, False
        while time.monotonic() - start < 5:
            if not pending:
                pending = burst
            try:
                n = flood.send(pending)
                sent += n
                pending = pending[n:]
            except BlockingIOError:
                time.sleep(0.002)
            except OSError:
                closed = True
                break
            try:
                while flood.recv(65536):
                    pass
            except (BlockingIOError, OSError):
                pass
            peak = max(peak, rss_kib(bridge.proc.pid), *[rss_kib(p) for p in descendants(bridge.proc.pid)] or [0])
        check(peak < 64 * 1024, "a flood of %.0f MB of frames: websocketd and the doors stay under 64 MiB (peak %d KiB)"
              % (sent / 1e6, peak))
        check(not closed and len(bridge.doors()) == 2, "the flooder's call and the other caller's go on",
              bridge.calls())
        flood.close()
        check(until(lambda: len(bridge.doors()) == 1, 10), "the flooder's door ends with its page")

        # Handshakes that never finish and connections held open without a
        # call (an idle keep-alive one is the same to websocketd): it sets
        # them no time limit, so the unit's bound on open files bounds how
        # many there are.
        limit = int(bridge.limits["LimitNOFILE"])
        before = rss_kib(bridge.proc.pid)
        idle = []
        for n in range(limit + 20):
            try:
                s = socket.create_connection(("127.0.0.1", bridge.port), timeout=5)
                s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")  # and never the rest
                idle.append(s)
            except OSError:
                break
        time.sleep(1)
        held = rss_kib(bridge.proc.pid)
        files = len(os.listdir("/proc/%d/fd" % bridge.proc.pid))
        # Those past the bound wait in the kernel's queue, unserved.
        # Each accepted one costs websocketd a few tens of KiB (a goroutine,
        # its buffers): the bound on their number bounds their memory.
        check(files <= limit and held - before < limit * 256,
              "%d unfinished handshakes: websocketd holds %d open files (its bound %d) and %d KiB more"
              % (len(idle), files, limit, held - before))
        check(bridge.proc.poll() is None, "websocketd lives on with its open files used up")
        for s in idle:
            s.close()
        head, body = until(lambda: try_get(bridge), 10) or ("", b"")
        check(head.startswith("HTTP/1.1 200"), "once they are gone, the page is served again", head)
        caller.sendall(frame(b"\r"))
        check(bridge.proc.poll() is None and bridge.doors(), "the call under way lives on")

        # One message of hundreds of megabytes: websocketd reads a message
        # whole before it hands it on, so its address space bound ends it
        # (systemd then starts it again) and its calls hang up; its memory
        # never passes the bound.
        huge = upgrade(bridge.port)
        size = 800 * 1024 * 1024
        huge.sendall(bytes([0x82, 0x80 | 127]) + struct.pack(">Q", size) + b"\0\0\0\0")
        chunk = b"a" * (1 << 20)
        peak, sent = 0, 0
        try:
            while sent < size:
                huge.sendall(chunk)
                sent += len(chunk)
                peak = max(peak, rss_kib(bridge.proc.pid))
        except OSError:
            pass
        status = None
        try:
            status = bridge.proc.wait(20)
        except subprocess.TimeoutExpired:
            pass
        bound = int(bridge.limits["LimitAS"]) // 1024
        check(status is not None and status != 0 and peak < bound,
              "a message of %d MiB ends websocketd (exit status %s, a failure: Restart=on-failure) with its memory "
              "under its bound (peak %d KiB of %d)" % (sent >> 20, status, peak, bound))
        check(bridge.log().count("out of memory") >= 1, "websocketd said it ran out of memory")
        check(until(lambda: re.search(r"call of .* hung up", bridge.calls()), 10),
              "the call under way hung up with it", bridge.calls())
    finally:
        bridge.stop()


def try_get(bridge):
    try:
        head, body = http_get(bridge, "/xterm/VERSION")
        return (head, body) if head.startswith("HTTP/1.1 200") else None
    except OSError:
        return None


CASES = {"page": case_page, "call": case_call, "hangup": case_hangup, "full": case_full, "tls": case_tls,
         "bad-input": case_bad_input}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--flanbash", required=True)
    parser.add_argument("--flaninst", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--top", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    args.top = os.path.abspath(args.top)
    programs = os.environ.get("FLAN_TEST_PROGRAMS")
    if programs:
        args.flanbash, args.flaninst = os.path.join(programs, "flanbash"), os.path.join(programs, "flaninst")
    missing = [name for name, found in (("websocketd", shutil.which("websocketd")), ("chromium", chromium_path()),
                                        ("prlimit", shutil.which("prlimit"))) if not found]
    if args.case == "tls" and not shutil.which("openssl"):
        missing.append("openssl")
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        return SKIPPED
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="flan-web-") as work:
        os.chmod(work, 0o755)
        try:
            CASES[args.case](args, work)
        except Exception as e:  # a case that could not go on
            bad("the %s case stopped: %s: %s" % (args.case, type(e).__name__, e))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
