// The web view of the node monitor: the wall of every node at "/", one
// node's screen and keyboard at "/node/N". CP437 (set before this script by
// the monitor) holds the door's glyph of every byte.
"use strict";

const nodePage = /^\/node\/([0-9])$/.exec(location.pathname);
const pageNode = nodePage ? Number(nodePage[1]) : -1;

// A screen as the door sends it: rows, cursor column and row (from 1), the
// cursor's first and last scan line, then a character and an attribute for
// each of the 80 cells of every row.
class Screen {
  constructor(element) {
    this.element = element;
    this.rows = [];
    this.shown = [];
  }

  draw(bytes) {
    const rows = bytes[0];
    const cursorColumn = bytes[1] - 1;
    const cursorRow = bytes[2] - 1;
    const cursorShown = (bytes[3] & 0x20) === 0;
    const block = (bytes[4] & 0x1f) - (bytes[3] & 0x1f) + 1 >= 4;
    while (this.rows.length < rows) {
      const row = document.createElement("span");
      row.className = "row";
      this.element.appendChild(row);
      this.rows.push(row);
      this.shown.push("");
    }
    while (this.rows.length > rows) {
      this.rows.pop().remove();
      this.shown.pop();
    }
    for (let row = 0; row < rows; ++row) {
      const start = 5 + row * 160;
      const cells = bytes.subarray(start, start + 160);
      const cursorAt = cursorShown && row === cursorRow ? cursorColumn : -1;
      const key = String.fromCharCode.apply(null, cells) + cursorAt + (block ? "b" : "u");
      if (this.shown[row] === key) continue;
      this.shown[row] = key;
      this.rows[row].replaceChildren(...Screen.runs(cells, cursorAt, block));
      this.rows[row].appendChild(document.createTextNode("\n"));
    }
  }

  // The row as spans of one attribute each; the cursor's cell a span of its own.
  static runs(cells, cursorAt, block) {
    const spans = [];
    let text = "";
    let attribute = -1;
    const flush = (extra) => {
      if (text === "") return;
      const span = document.createElement("span");
      span.className = "f" + (attribute & 0x0f) + " b" + ((attribute >> 4) & 0x07) +
                       (attribute & 0x80 ? " blink" : "") + (extra || "");
      span.textContent = text;
      spans.push(span);
      text = "";
    };
    for (let column = 0; column < 80; ++column) {
      const character = cells[column * 2];
      const cellAttribute = cells[column * 2 + 1];
      if (column === cursorAt) {
        flush();
        attribute = cellAttribute;
        text = CP437[character];
        flush(block ? " cursor block" : " cursor");
        attribute = -1;
        continue;
      }
      if (cellAttribute !== attribute) {
        flush();
        attribute = cellAttribute;
      }
      text += CP437[character];
    }
    flush();
    return spans;
  }
}

function make(tag, className, text) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

function duration(seconds) {
  seconds = Math.max(0, Math.floor(seconds));
  const two = (n) => String(n).padStart(2, "0");
  if (seconds >= 3600) return Math.floor(seconds / 3600) + ":" + two(Math.floor(seconds / 60) % 60) + ":" + two(seconds % 60);
  return Math.floor(seconds / 60) + ":" + two(seconds % 60);
}

function doing(node) {
  if (node.answering === false) return "(" + node.why + ")";
  return node.activity + " for " + duration((Date.now() - Date.parse(node.since)) / 1000);
}

// What a key sends, as an xterm would send it; the monitor reads it as the
// terminal monitor reads its terminal.
const cursorKeys = { ArrowUp: "A", ArrowDown: "B", ArrowRight: "C", ArrowLeft: "D", Home: "H", End: "F" };
const tildeKeys = { Insert: 2, Delete: 3, PageUp: 5, PageDown: 6, F5: 15, F6: 17, F7: 18, F8: 19, F9: 20, F10: 21, F11: 23, F12: 24 };
const ss3Keys = { F1: "P", F2: "Q", F3: "R", F4: "S" };

function keyBytes(event) {
  const modifier = 1 + (event.shiftKey ? 1 : 0) + (event.altKey ? 2 : 0) + (event.ctrlKey ? 4 : 0);
  const key = event.key;
  if (key in cursorKeys) return modifier > 1 ? "\x1b[1;" + modifier + cursorKeys[key] : "\x1b[" + cursorKeys[key];
  if (key in ss3Keys) return modifier > 1 ? "\x1b[1;" + modifier + ss3Keys[key] : "\x1bO" + ss3Keys[key];
  if (key in tildeKeys) return "\x1b[" + tildeKeys[key] + (modifier > 1 ? ";" + modifier : "") + "~";
  switch (key) {
    case "Enter": return "\r";
    case "Backspace": return "\x7f";
    case "Tab": return event.shiftKey ? "\x1b[Z" : "\t";
    case "Escape": return "\x1b";
    default: break;
  }
  if (key.length !== 1 && [...key].length !== 1) return null;
  if (event.ctrlKey && !event.altKey) {
    const code = key.toUpperCase().charCodeAt(0);
    if (code >= 0x40 && code <= 0x5f) return String.fromCharCode(code - 0x40);
    return null;
  }
  if (event.altKey && !event.ctrlKey) return "\x1b" + (event.code.startsWith("Key") ? event.code.slice(3).toLowerCase() : key);
  if (event.metaKey) return null;
  return key;
}

class View {
  constructor() {
    this.main = document.getElementById("main");
    this.state = document.getElementById("state");
    this.title = document.getElementById("title");
    this.nodes = [];
    this.screens = new Map();  // node -> {screen, element, pending}
    this.tiles = new Map();
    this.ended = null;
    this.drawing = false;
    this.drawnAt = 0;
    if (pageNode >= 0) {
      document.getElementById("back").hidden = false;
      this.title.textContent = "node " + pageNode;
      const element = make("div", "screen");
      element.tabIndex = 0;
      element.setAttribute("aria-label", "Screen of node " + pageNode);
      element.id = "screen";
      this.main.appendChild(element);
      this.main.appendChild(make("p", "help",
        "Keys typed here go to the door as the monitor's keys; Alt-J (the shell) is refused as from any monitor."));
      this.screens.set(pageNode, { screen: new Screen(element), element, pending: null });
      element.focus();
      document.addEventListener("keydown", (event) => this.key(event));
    } else {
      this.wall = make("div");
      this.wall.id = "wall";
      this.main.appendChild(this.wall);
    }
    setInterval(() => this.caption(), 1000);
    this.connect();
  }

  connect() {
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const path = pageNode >= 0 ? "/live/" + pageNode : "/live";
    this.socket = new WebSocket(scheme + "//" + location.host + path, "quillbrook");
    this.socket.binaryType = "arraybuffer";
    this.socket.onmessage = (message) => this.receive(message.data);
    this.socket.onclose = () => {
      this.state.textContent = "The connection to the monitor is lost; trying again.";
      this.state.className = "notice";
      setTimeout(() => this.connect(), 2000);
    };
    this.socket.onopen = () => {
      this.state.className = "";
      this.caption();
    };
  }

  receive(data) {
    if (data instanceof ArrayBuffer) {
      const bytes = new Uint8Array(data);
      if (bytes[0] !== 0x53) return;  // "S", a screen
      const node = bytes[1];
      if (pageNode >= 0 && this.ended !== null) this.restart();
      const shown = this.screens.get(node);
      if (!shown) return;
      shown.pending = bytes.subarray(2);
      // A screen after a quiet while is drawn at once; while screens come
      // fast they are drawn once a frame, each time the latest.
      if (this.drawing) return;
      if (performance.now() - this.drawnAt > 16) {
        this.draw();
      } else {
        this.drawing = true;
        requestAnimationFrame(() => this.draw());
      }
      return;
    }
    const message = JSON.parse(data);
    if (message.t === "nodes") {
      this.nodes = message.nodes;
      if (pageNode < 0) this.layWall();
      this.caption();
    } else if (message.node === pageNode && (message.t === "ended" || message.t === "lost" || message.t === "refused")) {
      this.ended = message.t === "ended" ? "node " + pageNode + " ended (exit code " + message.code + ")" : message.why;
      this.screens.get(pageNode).element.classList.add("ended");
      this.caption();
    } else if (message.t === "bell") {
      const shown = this.screens.get(message.node);
      if (shown) {
        shown.element.classList.add("rang");
        setTimeout(() => shown.element.classList.remove("rang"), 300);
      }
    }
  }

  // A new door on this node: live again.
  restart() {
    this.ended = null;
    this.screens.get(pageNode).element.classList.remove("ended");
    this.caption();
  }

  draw() {
    this.drawing = false;
    this.drawnAt = performance.now();
    for (const shown of this.screens.values()) {
      if (shown.pending === null) continue;
      shown.screen.draw(shown.pending);
      shown.pending = null;
    }
  }

  layWall() {
    const running = new Set(this.nodes.map((node) => node.node));
    for (const [number, tile] of this.tiles) {
      if (running.has(number)) continue;
      tile.remove();
      this.tiles.delete(number);
      this.screens.delete(number);
    }
    for (const node of this.nodes) {
      if (this.tiles.has(node.node)) continue;
      const tile = make("a", "tile");
      tile.href = "/node/" + node.node;
      tile.id = "node" + node.node;
      const element = make("div", "screen");
      element.setAttribute("aria-label", "Screen of node " + node.node);
      tile.appendChild(element);
      tile.appendChild(make("div", "caption"));
      const before = [...this.tiles.keys()].filter((n) => n > node.node).sort()[0];
      this.wall.insertBefore(tile, before === undefined ? null : this.tiles.get(before));
      this.tiles.set(node.node, tile);
      this.screens.set(node.node, { screen: new Screen(element), element, pending: null });
    }
  }

  caption() {
    if (pageNode >= 0) {
      const node = this.nodes.find((n) => n.node === pageNode);
      if (node && node.answering !== false) {
        this.title.textContent = "node " + pageNode + " of " + node.board + " (" + node.home + "): " + node.caller;
      }
      if (this.ended !== null) {
        this.state.textContent = this.ended;
        this.state.className = "ended-sign";
      } else if (node) {
        this.state.textContent = doing(node) + ", " + node.minutes_left + " minutes left";
        this.state.className = "";
      } else if (this.socket && this.socket.readyState === WebSocket.OPEN) {
        this.state.textContent = "node " + pageNode + " is not running";
        this.state.className = "notice";
      }
      return;
    }
    const count = this.nodes.length;
    if (this.socket && this.socket.readyState === WebSocket.OPEN) {
      this.state.textContent = count === 0 ? "No node is running." : count === 1 ? "1 node runs." : count + " nodes run.";
      this.state.className = "";
    }
    for (const node of this.nodes) {
      const tile = this.tiles.get(node.node);
      if (!tile) continue;
      const caption = tile.querySelector(".caption");
      caption.replaceChildren(make("strong", "", "Node " + node.node));
      const parts = node.answering === false ? [doing(node)] : [node.board, node.caller, doing(node)];
      caption.appendChild(document.createTextNode(" " + parts.join(" \u00b7 ")));
      caption.title = node.answering === false ? "" : node.home;
    }
  }

  key(event) {
    if (event.isComposing) return;
    const bytes = keyBytes(event);
    if (bytes === null) return;
    event.preventDefault();
    if (this.ended === null && this.socket.readyState === WebSocket.OPEN) this.socket.send("k" + bytes);
  }
}

window.quillbrook = new View();
