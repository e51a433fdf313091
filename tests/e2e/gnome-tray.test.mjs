// The tray on the Ubuntu desktop: the real widget under GNOME Shell with its AppIndicator
// extension, which shows both icons on the top bar and writes nothing about them to its log,
// whether the widget quits, is killed, or the shell restarts under it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ARTIFACTS, launch, makeHome, stop, waitFor } from "./desktop.mjs";
import { startGnomeShell } from "./gnome-shell.mjs";
import {
  MENU, aboutItems, bothIconsDrawn, chooseFromMenu, quitFromMenu, shellCaughtUp, widgetItems, windowShown,
} from "./gnome-tray.mjs";

test("GNOME Shell with the AppIndicator extension shows both icons and logs nothing about them", async (t) => {
  const folder = mkdtempSync(join(tmpdir(), "gnome-shell-"));
  const shell = await startGnomeShell(folder);
  t.after(async () => {
    await shell.stop();
    rmSync(folder, { recursive: true, force: true });
  });
  mkdirSync(ARTIFACTS, { recursive: true });
  const start = (from) => {
    const run = launch(makeHome(), {
      env: { DISPLAY: shell.env.DISPLAY, DBUS_SESSION_BUS_ADDRESS: shell.env.DBUS_SESSION_BUS_ADDRESS },
    });
    t.after(() => stop(run));
    return { run, from };
  };
  const silent = (from, when) => assert.deepEqual(aboutItems(shell, from), [], `the shell's log ${when}`);

  // Started, hidden and shown again from its menu, and quit with 종료.
  const first = start(shell.log().length);
  await waitFor(() => widgetItems(shell, first.run.child.pid), { what: "both items to register" });
  const { configured, appTray } = await bothIconsDrawn(shell, "gnome-top-bar.png");
  assert.ok(configured.yellow >= 20, `the configured icon shows ${configured.yellow} yellow pixels`);
  silent(first.from, "at start");

  await chooseFromMenu(shell, appTray, MENU.hide);
  await waitFor(() => !windowShown(shell, first.run.child.pid), { what: "the window to hide" });
  await chooseFromMenu(shell, appTray, MENU.show);
  await waitFor(() => windowShown(shell, first.run.child.pid), { what: "the window to show again" });
  await quitFromMenu(shell, appTray);
  const ended = await first.run.exited;
  assert.equal(ended.code, 0, ended.stderr);
  await shellCaughtUp(shell);
  silent(first.from, "after 종료");

  // Killed once the shell shows it: it asks for the process's command line last, and one
  // gone before that is answered makes it log an error of its own.
  const second = start(shell.log().length);
  await waitFor(() => widgetItems(shell, second.run.child.pid), { what: "both items of the second run" });
  await bothIconsDrawn(shell, "gnome-top-bar-second.png");
  second.run.child.kill("SIGKILL");
  await second.run.exited;
  await shellCaughtUp(shell);
  silent(second.from, "after SIGKILL");

  // The shell restarts under the widget, which comes back to the new one.
  const third = start(shell.log().length);
  await waitFor(() => widgetItems(shell, third.run.child.pid), { what: "both items of the third run" });
  await bothIconsDrawn(shell, "gnome-top-bar-third.png");
  await shell.restart();
  await waitFor(() => widgetItems(shell, third.run.child.pid), { what: "both items in the new shell" });
  await quitFromMenu(shell, (await bothIconsDrawn(shell, "gnome-top-bar-restarted.png")).appTray);
  assert.equal((await third.run.exited).code, 0);
  await shellCaughtUp(shell);
  silent(third.from, "across a restart of the shell");
});
