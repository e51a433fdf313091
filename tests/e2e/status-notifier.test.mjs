// The tray on a desktop whose notification area speaks StatusNotifierItem: a stand-in area
// on a session bus of the test's own reads the widget's two items and drives them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import {
  ARTIFACTS, findWindows, launch, makeHome, menuOpen, stop, trayIcons, waitFor, waitForWindow, windowManagerBarrier,
} from "./desktop.mjs";
import { startSessionBus } from "./session-bus.mjs";

const HOST = join(import.meta.dirname, "notification-host.py");

// The stand-in area: `services` are the items registered now; `ask` sends one request and
// resolves to its reply.
async function startNotificationHost(bus) {
  const child = spawn("/usr/bin/python3", [HOST], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const services = new Set();
  const replies = [];
  let ready;
  const isReady = new Promise((settle) => (ready = settle));
  createInterface({ input: child.stdout }).on("line", (line) => {
    const message = JSON.parse(line);
    if (message.ready) ready();
    if (message.registered) services.add(message.registered);
    if (message.unregistered) services.delete(message.unregistered);
    if ("reply" in message || "error" in message) replies.shift()(message);
  });
  await isReady;
  return {
    services,
    ask(request) {
      return new Promise((settle, fail) => {
        replies.push((message) => ("error" in message ? fail(new Error(message.error)) : settle(message.reply)));
        child.stdin.write(`${JSON.stringify(request)}\n`);
      });
    },
    stop() {
      child.kill();
      return new Promise((settle) => child.once("exit", settle));
    },
  };
}

// Both items once registered, as { main, "main-tray" } of their services.
async function bothItems(area) {
  await waitFor(() => area.services.size === 2, { what: "both items to register" });
  const byIcon = {};
  for (const service of area.services) {
    const { Id } = await area.ask({ do: "read", service });
    byIcon[Id.endsWith("-main-tray") ? "main-tray" : "main"] = service;
  }
  return byIcon;
}

const activeWindow = () =>
  Number(/# (0x[0-9a-f]+)/.exec(execFileSync("xprop", ["-root", "_NET_ACTIVE_WINDOW"]).toString())[1]);

test("the tray works through a StatusNotifierItem area that comes, goes and comes back", async (t) => {
  const bus = await startSessionBus(mkdtempSync(join(tmpdir(), "sni-bus-")));
  t.after(() => bus.stop());
  const run = launch(makeHome(), { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  t.after(() => stop(run));
  const pid = run.child.pid;
  const window = Number(await waitForWindow(pid));

  // No watcher yet: the icons stand in the XEmbed tray meanwhile.
  await waitFor(() => trayIcons(pid).length === 2, { what: "the XEmbed icons before the area starts" });

  let area = await startNotificationHost(bus);
  t.after(() => area.stop());
  let items = await bothItems(area);
  await waitFor(() => trayIcons(pid).length === 0, { what: "the XEmbed icons to leave" });

  mkdirSync(ARTIFACTS, { recursive: true });
  const appTray = await area.ask({ do: "read", service: items["main-tray"], save: join(ARTIFACTS, "sni-main-tray.rgba") });
  assert.equal(appTray.Category, "ApplicationStatus");
  assert.equal(appTray.Status, "Active");
  assert.equal(appTray.Title, "꼬닥시계");
  assert.deepEqual(appTray.ToolTip, { title: "꼬닥시계", text: "" });
  assert.equal(appTray.ItemIsMenu, false);
  assert.equal(appTray.layout.root["children-display"], "submenu");
  assert.deepEqual(
    appTray.layout.items.map(({ label, enabled, visible, type }) => ({ label, enabled, visible, type })),
    ["꼬닥시계 열기", "숨기기", "종료"].map((label) => ({ label, enabled: true, visible: true, type: "standard" })),
  );
  const placeholder = appTray.IconPixmap.at(-1);
  execFileSync("convert", ["-size", `${placeholder.width}x${placeholder.height}`, "-depth", "8",
    `rgba:${join(ARTIFACTS, "sni-main-tray.rgba")}`, join(ARTIFACTS, "sni-main-tray.png")]);
  for (const pixmap of appTray.IconPixmap) {
    assert.ok(pixmap.visible >= pixmap.width * 2, `the placeholder shows at ${pixmap.width}: ${pixmap.visible} pixels`);
  }

  const configured = await area.ask({ do: "read", service: items.main });
  assert.equal(configured.Menu, "/NO_DBUSMENU");
  assert.equal(configured.layout, null);
  assert.deepEqual(configured.IconPixmap, [{ width: 256, height: 256, visible: 256 * 256 }]);

  await area.ask({ do: "click", service: items["main-tray"], label: "숨기기" });
  await waitFor(() => findWindows(pid).length === 0, { what: "숨기기 to hide the window" });

  await area.ask({ do: "Activate", service: items.main });
  await area.ask({ do: "SecondaryActivate", service: items["main-tray"] });
  // Once the widget has answered a later request on the bus it has handled both calls, and
  // once the window manager has answered one, it has handled what they asked of it.
  await area.ask({ do: "read", service: items["main-tray"] });
  await windowManagerBarrier();
  assert.equal(findWindows(pid).length, 0, "neither the configured icon nor a middle click shows the window");

  await area.ask({ do: "Activate", service: items["main-tray"] });
  await waitFor(() => findWindows(pid).length === 1 && activeWindow() === window, {
    what: "Activate to show and focus the window",
  });

  // A panel that leaves the menu to the item asks for it with ContextMenu.
  await area.ask({ do: "ContextMenu", service: items["main-tray"] });
  await waitFor(() => menuOpen(pid), { what: "ContextMenu to open the menu" });
  execFileSync("xdotool", ["key", "Down", "Down", "Return"]); // 숨기기
  await waitFor(() => findWindows(pid).length === 0, { what: "숨기기 from the popped-up menu" });
  await area.ask({ do: "Activate", service: items["main-tray"] });
  await waitFor(() => findWindows(pid).length === 1, { what: "Activate to show the window again" });

  // The area goes away: the icons fall back to XEmbed, then return to the new area.
  await area.stop();
  await waitFor(() => trayIcons(pid).length === 2, { what: "the XEmbed icons while no area is there" });
  area = await startNotificationHost(bus);
  items = await bothItems(area);
  await waitFor(() => trayIcons(pid).length === 0, { what: "the XEmbed icons to leave again" });

  await area.ask({ do: "click", service: items["main-tray"], label: "종료" });
  const ended = await run.exited;
  assert.equal(ended.code, 0, ended.stderr);
  await waitFor(() => area.services.size === 0, { what: "both items to leave the area" });
});
