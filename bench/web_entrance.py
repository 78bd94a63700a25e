#!/usr/bin/python3
"""Benchmark: the game in the browser beside the telnet port.

  bench/web_entrance.py [--runs N] [--calls K] [--build DIR]

Both entrances are started as the package's units start them: the telnet
port as flanbash.socket and flanbash@.service (systemd-socket-activate
--accept --inetd, the port's drop file), the browser's as
flanbash-web.service (websocketd with the unit's own command line, through
tests/web/web_call.py's bridge). The browser is Debian's headless Chromium.

Prints the medians (and the least and the most) of N runs of:
  - the first question: the telnet caller's connect to the login's first
    question, beside the browser's page load (navigation start) to the same
    question drawn in xterm.js, with the page's own files and the socket's
    opening apart;
  - the title: a returning caller's last key of the login (the answer on
    colour) to the title drawn, for both;
and the memory of a call, K calls held at the login's first question at
once: the door's proportional set size (its shared pages split among the
doors), and for the browser the rest of each call's processes (prlimit's
shell and logger) and websocketd's growth per call.
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "tests", "web"))
import web_call as web  # noqa: E402  (the tests' bridge, browser and readers)

FIRST = b"Please type your First name"
TITLE = b"Do You Need Instructions"


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def comm(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


class TelnetPort:
    """The telnet port as its units run it."""

    def __init__(self, flanbash, game):
        self.port = web.free_port()
        drop = os.path.join(top, "packaging", "port", "DORINFO1.DEF")
        self.proc = subprocess.Popen(["systemd-socket-activate", "-l", "127.0.0.1:%d" % self.port, "--accept", "--inetd",
                                      flanbash, "-D", drop], cwd=game, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        web.until(self.listening, 10)

    def listening(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
            return True
        except OSError:
            return False

    def call(self):
        return socket.create_connection(("127.0.0.1", self.port), timeout=20)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Caller:
    """A telnet caller's terminal: a UTF-8 one, which answers the door's
    question where its cursor stands as such a terminal does at once."""

    def __init__(self, port):
        self.sock = port.call()
        self.seen = b""

    def read_until(self, text):
        while text not in self.seen:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("the call ended before %r" % text)
            if b"\x1b[6n" in chunk:
                self.sock.sendall(b"\x1b[1;2R")
            self.seen += chunk
        self.seen = self.seen[self.seen.index(text) + len(text):]

    def type_line(self, text):
        self.sock.sendall(text.encode() + b"\r")

    def close(self):
        self.sock.close()


def telnet_login(caller, steps):
    """Answers each prompt of `steps` in turn; then the colour, and the
    time from that last key to the title."""
    for prompt, answer in steps:
        caller.read_until(prompt)
        caller.type_line(answer)
    caller.read_until(b"Do you want color")
    start = time.monotonic()
    caller.type_line("y")
    caller.read_until(TITLE)
    return time.monotonic() - start


WAIT_JS = """new Promise(resolve => {
  const seen = () => {
    const t = window.flanbashTerminal;
    if (!t) return false;
    const b = t.buffer.active;
    for (let y = 0; y < t.rows; ++y) if (b.getLine(b.viewportY + y).translateToString().includes(%r)) return true;
    return false;
  };
  const done = () => resolve(performance.now());
  if (seen()) return done();
  const timer = setInterval(() => { if (seen()) { clearInterval(timer); done(); } }, 1);
})"""


def wait_in_page(browser, text):
    """performance.now() in the page when `text` was drawn."""
    result = browser.send("Runtime.evaluate", {"expression": WAIT_JS % text, "awaitPromise": True,
                                               "returnByValue": True}, timeout=30)
    return result["result"]["value"]


def figures(values):
    return "median %7.1f ms (least %.1f, most %.1f)" % (statistics.median(values) * 1000, min(values) * 1000,
                                                         max(values) * 1000)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--calls", type=int, default=10)
    parser.add_argument("--build", default=os.path.join(top, "build"))
    opts = parser.parse_args()
    for need in ("websocketd", "systemd-socket-activate", "prlimit"):
        if not shutil.which(need):
            print("needs %s" % need)
            return 2
    if not web.chromium_path():
        print("needs chromium")
        return 2
    args = argparse.Namespace(flanbash=os.path.join(opts.build, "flanbash"), flaninst=os.path.join(top, "build", "flaninst"),
                              top=top)
    with tempfile.TemporaryDirectory(prefix="flan-web-bench-") as work:
        os.chmod(work, 0o755)
        bridge = web.Bridge(args, work)
        port = TelnetPort(args.flanbash, bridge.game)
        browser = web.Browser(work)
        try:
            # Memory first, on a websocketd that has served nothing yet: K
            # calls at once on each entrance, at the first question.
            base = web.rss_kib(bridge.proc.pid)
            socks = []
            for _ in range(opts.calls):
                s = web.upgrade(bridge.port)
                web.wait_door_asks(bridge, s)
                socks.append(s)
            time.sleep(0.5)
            doors, helpers = [], []
            for pid in bridge.doors():
                for p in [pid] + web.descendants(pid):
                    (doors if comm(p) == "flanbash" else helpers).append(pss_kib(p))
            grown = web.rss_kib(bridge.proc.pid) - base
            for s in socks:
                s.close()
            tsocks = []
            for _ in range(opts.calls):
                s = Caller(port)
                s.read_until(FIRST)
                tsocks.append(s)
            time.sleep(0.5)
            tdoors = [pss_kib(p) for p in web.descendants(port.proc.pid) if comm(p) == "flanbash"]
            for s in tsocks:
                s.close()
            k = opts.calls
            print("Memory of a call (%d calls at once, each at the first question)" % k)
            print("  telnet port: the door                      %6d KiB" % (sum(tdoors) // max(1, len(tdoors))))
            print("  browser: the door                          %6d KiB" % (sum(doors) // max(1, len(doors))))
            print("           its shell and logger              %6d KiB" % (sum(helpers) // k))
            print("           websocketd's growth               %6d KiB" % (grown // k))
            print("           in all                            %6d KiB" % ((sum(doors) + sum(helpers) + grown) // k))
            print("  websocketd itself, with no call            %6d KiB" % base)

            # Ann Able's password, chosen at a first call on the telnet port.
            name = ((FIRST, "ann"), (b"Now type your last name", "able"), (b"Do I have it right", "y"))
            caller = Caller(port)
            telnet_login(caller, name + ((b"Password (6 characters", "custard-1"), (b"The same password again", "custard-1")))
            caller.close()
            time.sleep(0.5)

            telnet_first, telnet_title = [], []
            for _ in range(opts.runs):
                start = time.monotonic()
                caller = Caller(port)
                caller.read_until(FIRST)
                telnet_first.append(time.monotonic() - start)
                caller.close()
                time.sleep(0.2)
                caller = Caller(port)
                telnet_title.append(telnet_login(caller, name + ((b"Password for Ann Able", "custard-1"),)))
                caller.close()
                time.sleep(0.2)

            page_first, page_files, page_socket, page_title = [], [], [], []
            browser.open_page("about:blank")
            for _ in range(opts.runs):
                browser.send("Page.navigate", {"url": bridge.url()})
                drawn = wait_in_page(browser, FIRST.decode())
                timing = browser.evaluate("(() => { const n = performance.getEntriesByType('navigation')[0];"
                                          " return [n.domContentLoadedEventEnd, n.loadEventEnd]; })()")
                page_first.append(drawn / 1000)
                page_files.append(timing[0] / 1000)
                page_socket.append((drawn - timing[0]) / 1000)
                # The login, as the telnet caller's.
                browser.type_text("ann")
                browser.press("Enter")
                for prompt, answer in (("Now type your last name", "able"), ("Do I have it right", "y"),
                                       ("Password for Ann Able", "custard-1")):
                    wait_in_page(browser, prompt)
                    browser.type_text(answer)
                    browser.press("Enter")
                wait_in_page(browser, "Do you want color")
                browser.type_text("y")
                start = browser.evaluate("performance.now()")
                browser.press("Enter")
                page_title.append((wait_in_page(browser, TITLE.decode()) - start) / 1000)
                browser.send("Page.navigate", {"url": "about:blank"})
                web.until(lambda: not bridge.doors(), 10)

            print("The first question (the login's name)")
            print("  telnet port, connect to the question:      " + figures(telnet_first))
            print("  browser, page load to the question drawn:  " + figures(page_first))
            print("    of which the page's files:               " + figures(page_files))
            print("    of which the socket to the question:     " + figures(page_socket))
            print("The title, from a returning caller's last key of the login")
            print("  telnet port:                               " + figures(telnet_title))
            print("  browser:                                   " + figures(page_title))

        finally:
            browser.quit()
            port.stop()
            bridge.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
