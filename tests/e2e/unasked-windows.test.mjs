// What the page may ask of the desktop beyond its own window, from a script standing in for a
// page fault: a file input's chooser opens no window, and a real click that asks for the whole
// screen and for the pointer leaves the window where, as large and as it was.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  actUntil, makeHome, placeOf, stop, waitFor, waitForWindow, windowManagerBarrier, windowProperty, windowsOfType,
} from "./desktop.mjs";
import { PAGE_PRELUDE, launchWithScript } from "./page-script.mjs";

const realClick = (id) => execFileSync("xdotool", ["mousemove", "--window", id, "180", "280", "click", "1"]);

// A cover over the page; at each real click on it, a script opens a file input's chooser: the
// first time by clicking the input, the next by asking for its picker. Whether each was
// asked, refused or cancelled is posted.
const chooserScript = `${PAGE_PRELUDE}
const ways = [["click", (input) => input.click()], ["showPicker", (input) => input.showPicker()]];
const inputs = ways.map(([how]) => {
  const input = Object.assign(document.createElement("input"), { type: "file" });
  input.addEventListener("cancel", () => post({ cancelled: how }));
  input.addEventListener("change", () => post({ chosen: how }));
  document.body.append(input);
  return input;
});
const cover = Object.assign(document.createElement("div"), { id: "cover" });
cover.style.cssText = "position: fixed; inset: 0; z-index: 2147483647;";
document.body.append(cover);
let clicks = 0;
cover.addEventListener("click", (event) => {
  if (!event.isTrusted || clicks >= ways.length) return;
  const [how, open] = ways[clicks];
  const input = inputs[clicks];
  clicks += 1;
  try {
    open(input);
    post({ asked: how });
  } catch (error) {
    post({ refused: how, error: error.name });
  }
});
post({ ready: true });
`;

test("a file input that a script opens shows no window, and the page hears it cancelled", async (t) => {
  const widget = launchWithScript(makeHome(), chooserScript);
  t.after(() => stop(widget.run));
  const pid = widget.run.child.pid;
  const id = await waitForWindow(pid);
  await widget.message((line) => line.ready, "the page script to run");
  for (const how of ["click", "showPicker"]) {
    const opened = () => windowsOfType(pid, "DIALOG").length > 0;
    const answered = () => opened() || widget.messages().some((line) => line.cancelled === how || line.refused === how);
    await actUntil(() => realClick(id), () => widget.messages().some((line) => line.asked === how || line.refused === how),
      { what: `the page to open its chooser by ${how}` });
    await waitFor(answered, { what: `the chooser opened by ${how} to be cancelled or shown` });
    assert.deepEqual(windowsOfType(pid, "DIALOG"), [], `no chooser window opened by ${how}`);
    assert.ok(widget.messages().some((line) => line.cancelled === how), `the page heard its ${how} cancelled`);
  }
  assert.ok(!widget.messages().some((line) => line.chosen), "no file was chosen");
});

// The first real click asks for the whole screen, the second for the pointer; how each was
// answered is posted.
const takeOverScript = `${PAGE_PRELUDE}
for (const event of ["fullscreenchange", "webkitfullscreenchange"]) {
  document.addEventListener(event, () => post({ fullscreenChanged: event }));
}
document.addEventListener("pointerlockchange", () => post({ pointerLock: document.pointerLockElement ? "locked" : "released" }));
document.addEventListener("pointerlockerror", () => post({ pointerLock: "refused" }));
const cover = Object.assign(document.createElement("div"), { id: "cover" });
cover.style.cssText = "position: fixed; inset: 0; z-index: 2147483647;";
document.body.append(cover);
let clicks = 0;
cover.addEventListener("click", (event) => {
  if (!event.isTrusted) return;
  clicks += 1;
  if (clicks === 1) {
    const root = document.documentElement;
    if (root.webkitRequestFullscreen) root.webkitRequestFullscreen();
    if (!root.requestFullscreen) post({ fullscreen: "not offered" });
    else root.requestFullscreen().then(() => post({ fullscreen: "entered" }), (error) => post({ fullscreen: error.name }));
  } else if (clicks === 2) {
    cover.requestPointerLock();
    post({ pointerLockAsked: true });
  }
});
post({ ready: true });
`;

test("a real click that asks for the whole screen and for the pointer gets neither, and the window stays as it was", async (t) => {
  const widget = launchWithScript(makeHome(), takeOverScript);
  t.after(() => stop(widget.run));
  const id = await waitForWindow(widget.run.child.pid);
  await widget.message((line) => line.ready, "the page script to run");
  await windowManagerBarrier();
  const place = placeOf(id);
  const state = windowProperty(id, "_NET_WM_STATE");

  await actUntil(() => realClick(id), () => widget.messages().find((line) => line.fullscreen),
    { what: "the page to hear whether it got the screen" });
  await actUntil(() => realClick(id), () => widget.messages().find((line) => line.pointerLock),
    { what: "the page to hear whether it got the pointer" });
  await windowManagerBarrier();

  const messages = widget.messages();
  assert.notEqual(messages.find((line) => line.fullscreen).fullscreen, "entered");
  assert.ok(!messages.some((line) => line.fullscreenChanged), "the page never went full screen");
  assert.equal(messages.find((line) => line.pointerLock).pointerLock, "refused");
  assert.deepEqual(placeOf(id), place, "the window keeps its place and size");
  assert.equal(windowProperty(id, "_NET_WM_STATE"), state, "the window keeps its state");
});
