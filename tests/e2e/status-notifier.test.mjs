// The tray on a desktop whose notification area speaks StatusNotifierItem: a stand-in area
// on a session bus of the test's own reads the widget's two items and drives them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  ARTIFACTS, findWindows, launch, makeHome, menuOpen, stop, trayIcons, waitFor, waitForWindow, windowManagerBarrier,
} from "./desktop.mjs";
import { bothItems, startNotificationHost } from "./notification-area.mjs";
import { startSessionBus } from "./session-bus.mjs";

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
  // Both items are served on one connection, so that an area sees them leave in one step: with a
  // connection each, xfce4-panel takes the second up again from a list that still names it.
  const connectionOf = (service) => service.slice(0, service.indexOf("/"));
  assert.equal(connectionOf(items.main), connectionOf(items["main-tray"]), "both items on one connection");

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
  for (const { width, onBlack, onWhite } of appTray.IconPixmap) {
    const shows = `the placeholder at ${width} shows ${onBlack} pixels on black, ${onWhite} on white`;
    assert.ok(onWhite >= width * 2, shows);
    assert.ok(onBlack >= onWhite, shows);
  }

  const configured = await area.ask({ do: "read", service: items.main });
  assert.deepEqual(configured.layout, { root: { "children-display": "submenu" }, items: [] },
    "the icon without a menu names an empty one");
  assert.deepEqual(configured.IconPixmap.map(({ width, height, visible }) => ({ width, height, visible })),
    [16, 22, 24, 32, 48, 256].map((side) => ({ width: side, height: side, visible: side * side })),
    "the opaque picture at the usual panel sizes and its own");

  // Whatever a panel asks of either item, or of the menu, it gets an answer.
  for (const [service, path, interface_] of [
    [items.main, undefined, "org.kde.StatusNotifierItem"],
    [items["main-tray"], undefined, "org.kde.StatusNotifierItem"],
    [items.main, configured.Menu, "com.canonical.dbusmenu"],
    [items["main-tray"], appTray.Menu, "com.canonical.dbusmenu"],
  ]) {
    const { declared, given, refused } = await area.ask({ do: "answers", service, path, interface: interface_ });
    assert.deepEqual(refused, {}, `${interface_} of ${service}`);
    assert.deepEqual(given, declared, `GetAll of ${interface_} gives every declared property`);
  }
  for (const item of [configured, appTray]) assert.equal(item.IconThemePath, "");

  await area.ask({ do: "click", service: items["main-tray"], label: "숨기기" });
  await waitFor(() => findWindows(pid).length === 0, { what: "숨기기 to hide the window" });

  await area.ask({ do: "Activate", service: items.main });
  // A panel that leaves menus to their items asks for one with ContextMenu; one that draws
  // them may still send a click for an item that the empty menu does not have.
  await area.ask({ do: "ContextMenu", service: items.main });
  await area.ask({ do: "click", service: items.main, id: 1 });
  await area.ask({ do: "SecondaryActivate", service: items["main-tray"] });
  // Once the widget has answered a later request on the bus it has handled both calls, and
  // once the window manager has answered one, it has handled what they asked of it.
  await area.ask({ do: "read", service: items["main-tray"] });
  await windowManagerBarrier();
  assert.equal(findWindows(pid).length, 0, "neither the configured icon nor a middle click shows the window");
  assert.equal(menuOpen(pid), false, "the configured icon opens no menu");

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
