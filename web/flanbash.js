// One call to the door over a WebSocket: the door's bytes go to xterm.js
// as they come (UTF-8, as the bridge starts the door), and the keys xterm.js
// makes of what the caller types go back as a terminal sends them. Nothing
// that came from the game is ever put into the page's HTML: only into the
// terminal.
(function () {
  "use strict";

  // The PC's sixteen colours, so that the game's pictures look as they do
  // on a PC; bold text is drawn bright, not thick, as a PC shows it.
  const pcColours = {
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa",
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
  };

  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    theme: pcColours,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
    fontSize: 16,
    fontWeight: "normal",
    fontWeightBold: "normal",
    drawBoldTextInBrightColors: true,
    cursorBlink: true,
  });
  terminal.open(document.getElementById("terminal"));

  // Where the caller is: the board's own address, as the browser has it.
  document.getElementById("where").textContent =
    "You are calling Flanbash, the pie-throwing door game, at " + location.host + ", from your browser.";

  const status = document.getElementById("status");
  const again = document.getElementById("again");
  const encoder = new TextEncoder();
  let socket = null;

  function say(text, ended) {
    status.textContent = text;
    status.classList.toggle("ended", ended);
  }

  function call() {
    again.hidden = true;
    terminal.reset();
    terminal.options.disableStdin = false;
    say("Calling…", false);
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const ws = new WebSocket(scheme + "//" + location.host + "/");
    ws.binaryType = "arraybuffer";
    socket = ws;
    let opened = false;
    ws.onopen = function () {
      opened = true;
      say("Connected. The game's screen takes your keys.", false);
      terminal.focus();
    };
    ws.onmessage = function (event) {
      if (event.data instanceof ArrayBuffer) terminal.write(new Uint8Array(event.data));
    };
    ws.onclose = function () {
      if (socket !== ws) return;
      socket = null;
      terminal.options.disableStdin = true;
      // A board with every line busy (or gone) refuses the socket itself.
      say(opened ? "The call has ended. Press the button to call again."
                 : "The board did not take the call: every line may be busy. Try again in a while.", true);
      again.hidden = false;
    };
  }

  // Keys (and the terminal's answers to the door's questions) go out as
  // the UTF-8 bytes a terminal sends; mouse reports, which the door never
  // asks for, are bytes already.
  terminal.onData(function (data) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(data));
  });
  terminal.onBinary(function (data) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    const bytes = new Uint8Array(data.length);
    for (let i = 0; i < data.length; ++i) bytes[i] = data.charCodeAt(i) & 0xff;
    socket.send(bytes);
  });

  again.addEventListener("click", call);
  // The tests read the screen the caller sees.
  window.flanbashTerminal = terminal;
  call();
})();
