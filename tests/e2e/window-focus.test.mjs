// The window's `focus` setting says only whether the window is focused when it is created: a
// window made without the focus still takes it when the user activates it. Run through the
// bridge driver, whose window's setting the test chooses.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { ROOT, homeEnvironment, makeHome, stop, waitFor, waitForWindow, windowManagerBarrier, windowProperty } from "./desktop.mjs";
import { recordingXdgOpen, startSessionBus } from "./session-bus.mjs";

const DRIVER = join(ROOT, "build/tests/e2e/bridge_driver/bridge_driver");

const activeWindow = () => {
  const match = /window id # (0x[0-9a-f]+)/.exec(execFileSync("xprop", ["-root", "_NET_ACTIVE_WINDOW"], { encoding: "utf8" }));
  return match ? Number(match[1]) : 0;
};

describe("the window's focus setting", () => {
  const runs = [];
  let bus;
  let opener;
  // The driver's page reveals a file before its first checkpoint: on a bus of the test's own,
  // with no file manager, that goes to an xdg-open that only records it, and no other window
  // appears to take the focus.
  before(async () => {
    const folder = makeHome().home;
    bus = await startSessionBus(folder);
    opener = recordingXdgOpen(folder);
  });
  after(async () => {
    for (const run of runs) await stop(run);
    await bus?.stop();
  });

  // The page then waits at that checkpoint for a line that never comes, so the window stays
  // as it was made.
  const start = (focus) => {
    const env = homeEnvironment(makeHome(), {
      BRIDGE_WINDOW_FOCUS: focus ? "1" : "0", DBUS_SESSION_BUS_ADDRESS: bus.address, PATH: `${opener.bin}:${process.env.PATH}`,
    });
    const child = spawn(DRIVER, [], { env, stdio: ["pipe", "ignore", "ignore"] });
    const run = { child, exited: new Promise((settle) => child.on("exit", (code, signal) => settle({ code, signal }))) };
    runs.push(run);
    return run;
  };

  // Every window stays open, so that the window manager never hands the focus on because a
  // window went.
  test("a window made with focus false leaves the focus where it is, yet takes it when activated", async () => {
    const made = async (focus) => {
      const id = Number(await waitForWindow(start(focus).child.pid));
      await windowManagerBarrier();
      return id;
    };
    const first = await made(true);
    assert.equal(activeWindow(), first, "focus true: focused when made");

    const unfocused = await made(false);
    assert.equal(activeWindow(), first, "focus false: not focused when made");
    assert.match(windowProperty(String(unfocused), "WM_HINTS"), /accepts input or input focus: True/);
    execFileSync("xdotool", ["windowactivate", String(unfocused)]);
    await waitFor(() => activeWindow() === unfocused, { what: "the activated window to have the focus" });

    const last = await made(true);
    assert.equal(activeWindow(), last, "focus true: focused when made, over another window");
  });
});
