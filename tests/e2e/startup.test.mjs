import { test } from "node:test";
import assert from "node:assert/strict";
import {
  FAULT_LIBRARY, closeWindow, findWindows, innerSize, isAlwaysOnTop, launch, makeHome, pixel,
  screenshot, sizeHints, stop, waitFor, waitForWindow,
} from "./desktop.mjs";

// The page paints a warm cream; an empty web view stays white.
function looksLikeThePage(colour) {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
  return r >= 235 && r > b + 8 && colour !== "#ffffff";
}

for (const args of [[], ["--help", "--width=900", "extra"]]) {
  test(`the window opens as configured and closing it ends with 0 (arguments: ${args.join(" ") || "none"})`, async (t) => {
    const run = launch(makeHome(), { args });
    t.after(() => stop(run));
    const id = await waitForWindow(run.child.pid);

    assert.deepEqual(innerSize(id), { width: 360, height: 560 });
    assert.ok(isAlwaysOnTop(id), "the window is kept above others");
    const hints = sizeHints(id);
    assert.deepEqual(hints.min, { width: 360, height: 560 }, "cannot be shrunk");
    assert.deepEqual(hints.max, { width: 360, height: 560 }, "cannot be grown");

    const shot = await waitFor(() => {
      const path = screenshot(id, `startup-${args.length}.png`);
      return looksLikeThePage(pixel(path, 4, 540)) && path;
    }, { what: "the page to paint" });
    assert.ok(shot);

    closeWindow(id);
    const ended = await run.exited;
    assert.equal(ended.code, 0, ended.stderr);
  });
}

const failures = [
  {
    road: "the context thread cannot start",
    env: { LD_PRELOAD: FAULT_LIBRARY, FAULT: "context-thread" },
    message: "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)",
    window: false,
    reportedByRun: true,
  },
  {
    road: "the host cannot start without a display",
    env: { DISPLAY: ":9999" },
    message: "error while running brelloctuvvick: ",
    window: false,
    reportedByRun: true,
  },
  {
    road: "the kernel gives no random bytes for the page bridge's key",
    env: { LD_PRELOAD: FAULT_LIBRARY, FAULT: "getrandom" },
    message: "error while running brelloctuvvick: cannot make the page bridge's key: Function not implemented (os error 38)",
    window: false,
    reportedByRun: true,
  },
  {
    road: "the configured tray icon cannot be made",
    env: { LD_PRELOAD: FAULT_LIBRARY, FAULT: "tray-1" },
    message: "error while running brelloctuvvick: failed to create tray icon main",
    window: false,
  },
  {
    road: "the setup hook fails",
    env: { LD_PRELOAD: FAULT_LIBRARY, FAULT: "tray-2" },
    message: "Failed to setup app: error encountered during setup hook: failed to create tray icon main-tray",
    window: true,
  },
];

for (const failure of failures) {
  test(`start-up fails with 101 when ${failure.road}`, async (t) => {
    const run = launch(makeHome(), { env: failure.env });
    t.after(() => stop(run));
    const ended = await run.exited;
    assert.equal(ended.code, 101, ended.stderr);
    assert.ok(ended.stderr.includes(failure.message), ended.stderr);
    if (failure.reportedByRun) {
      assert.match(ended.stderr, /^thread 'main' failed at src\/lib\/run\.cpp:\d+:$/m, "the place is named from the project's root");
    }
    if (!failure.window) assert.deepEqual(findWindows(run.child.pid), []);
  });
}
