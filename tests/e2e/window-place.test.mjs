// The widget hidden and shown again through the tray comes back where the person left it,
// at the same size and still on top, under a window manager that places new windows itself.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { findWindows, isAlwaysOnTop, launch, makeHome, placeOf, stop, waitFor, waitForWindow } from "./desktop.mjs";
import { bothItems, startNotificationHost } from "./notification-area.mjs";
import { startSessionBus } from "./session-bus.mjs";

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

async function moveTo(id, x, y) {
  const before = placeOf(id);
  xdotool("windowmove", id, x, y);
  return waitFor(() => {
    const now = placeOf(id);
    return !same(now, before) && now;
  }, { what: `the window to move to (${x}, ${y})` });
}

test("hiding and showing through the tray keeps the window's place and size", async (t) => {
  const bus = await startSessionBus(mkdtempSync(join(tmpdir(), "place-bus-")));
  t.after(() => bus.stop());
  const run = launch(makeHome(), { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  t.after(() => stop(run));
  const pid = run.child.pid;
  const window = await waitForWindow(pid);
  const area = await startNotificationHost(bus);
  t.after(() => area.stop());
  const items = await bothItems(area);

  // The second place hangs below the screen's edge, where a window manager would rather
  // not put a window of its own accord.
  const ways = [
    { name: "Activate", to: [851, 80], show: () => area.ask({ do: "Activate", service: items["main-tray"] }) },
    {
      name: "꼬닥시계 열기",
      to: [300, 420],
      show: () => area.ask({ do: "click", service: items["main-tray"], label: "꼬닥시계 열기" }),
    },
  ];
  for (const way of ways) {
    const left = await moveTo(window, ...way.to);
    await area.ask({ do: "click", service: items["main-tray"], label: "숨기기" });
    await waitFor(() => findWindows(pid).length === 0, { what: `숨기기 to hide the window before ${way.name}` });
    await way.show();
    const shown = await waitFor(() => findWindows(pid)[0], { what: `${way.name} to show the window` });
    assert.equal(shown, window, "the same window comes back");
    await waitFor(() => same(placeOf(window), left), {
      what: `${way.name} to put the window back at ${JSON.stringify(left)}`,
    });
    assert.ok(isAlwaysOnTop(window), `${way.name}: still above the other windows`);
  }
});
