import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  findWindows, hoverForTooltip, launch, makeHome, menuOpen, pixel, screenshot, stop, trayIcons, waitFor, waitForWindow,
  windowManagerBarrier,
} from "./desktop.mjs";
import { MENU, chooseMenuItem, clickIcon as click } from "./tray-menu.mjs";

// How many pixels of an icon's screenshot differ from the tray behind it (its corner).
function drawnPixels(path) {
  const behind = pixel(path, 0, 0);
  const count = execFileSync("convert", [path, "-fill", "black", "-opaque", behind, "-fill", "white", "+opaque", "black",
    "-colorspace", "gray", "-format", "%[fx:round(mean*w*h)]", "info:"]);
  return Number(count.toString());
}

const visible = (pid) => findWindows(pid).length > 0;

test("the tray hides, shows and quits the widget", async (t) => {
  const run = launch(makeHome());
  t.after(() => stop(run));
  await waitForWindow(run.child.pid);
  const pid = run.child.pid;
  const [configured, appTray] = await waitFor(() => {
    const icons = trayIcons(pid);
    return icons.length === 2 && icons;
  }, { what: "both tray icons" });

  for (const [id, name] of [[configured, "main"], [appTray, "main-tray"]]) {
    const drawn = drawnPixels(screenshot(id, `xembed-${name}.png`));
    assert.ok(drawn >= 30, `the icon ${name} shows ${drawn} pixels`);
  }

  await chooseMenuItem(pid, appTray, MENU.hide);
  await waitFor(() => !visible(pid), { what: "the window to hide" });
  assert.equal(run.child.exitCode, null, "hiding keeps the program running");

  click(configured, 1);
  click(configured, 3);
  // The widget takes its pointer events in order, so once the other icon's tooltip shows it
  // has handled both clicks; what they asked of the window manager it has handled too once
  // it has answered a later request.
  await hoverForTooltip(pid, appTray);
  await windowManagerBarrier();
  assert.ok(!visible(pid), "the configured icon does not show the window");
  assert.ok(!menuOpen(pid), "the configured icon opens no menu");

  click(appTray, 1);
  await waitFor(() => visible(pid), { what: "a left click to show the window" });

  await chooseMenuItem(pid, appTray, MENU.hide);
  await waitFor(() => !visible(pid), { what: "the window to hide again" });
  await chooseMenuItem(pid, appTray, MENU.show);
  await waitFor(() => visible(pid), { what: "the show item to bring it back" });

  await chooseMenuItem(pid, appTray, MENU.hide);
  await waitFor(() => !visible(pid), { what: "the window to hide before quitting" });
  await chooseMenuItem(pid, appTray, MENU.quit);
  const ended = await run.exited;
  assert.equal(ended.code, 0, ended.stderr);
});
