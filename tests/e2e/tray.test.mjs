import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { findWindows, launch, makeHome, stop, waitFor, waitForWindow } from "./desktop.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { stdio: ["ignore", "pipe", "ignore"] }).toString().trim();

// The process's notification-area icons in the order they were made (X gives a client's
// windows rising ids): the configured "main" first, then "main-tray".
function trayIcons(pid) {
  const ids = xdotool("search", "--pid", String(pid), "--class", "brelloctuvvick").split("\n").filter(Boolean);
  return ids
    .filter((id) => {
      const info = execFileSync("xwininfo", ["-id", id]).toString();
      const width = Number(/Width: (\d+)/.exec(info)[1]);
      return info.includes("IsViewable") && width < 64;
    })
    .sort((a, b) => Number(a) - Number(b));
}

function click(id, button) {
  xdotool("mousemove", "--window", id, "6", "6");
  xdotool("click", String(button));
}

// Opens the icon's menu with a right click and activates the n-th item from the keyboard.
async function chooseMenuItem(id, position) {
  click(id, 3);
  await sleep(400);
  for (let i = 0; i < position; i++) xdotool("key", "Down");
  xdotool("key", "Return");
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

  await chooseMenuItem(appTray, 2); // 숨기기
  await waitFor(() => !visible(pid), { what: "the window to hide" });
  assert.equal(run.child.exitCode, null, "hiding keeps the program running");

  click(configured, 1);
  click(configured, 3);
  await sleep(500);
  assert.ok(!visible(pid), "the configured icon does nothing");
  xdotool("key", "Escape");

  click(appTray, 1);
  await waitFor(() => visible(pid), { what: "a left click to show the window" });

  await chooseMenuItem(appTray, 2);
  await waitFor(() => !visible(pid), { what: "the window to hide again" });
  await chooseMenuItem(appTray, 1); // 꼬닥시계 열기
  await waitFor(() => visible(pid), { what: "the show item to bring it back" });

  await chooseMenuItem(appTray, 2);
  await waitFor(() => !visible(pid), { what: "the window to hide before quitting" });
  await chooseMenuItem(appTray, 3); // 종료
  const ended = await run.exited;
  assert.equal(ended.code, 0, ended.stderr);
});
