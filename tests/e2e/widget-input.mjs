// A person's hands on the widget: the pointer and the keyboard through xdotool, at the places
// where the 360x560 page puts its controls (measured from screenshots of the real window).
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { pixel, waitFor } from "./desktop.mjs";

export const AT = {
  settingsButton: [325, 35],
  certificateButton: [180, 364],
  // Inside the open settings dialog, scrolled to its top.
  workEndHours: [52, 208],
  lunchEndMinutes: [72, 370],
  // Stays in view wherever the dialog's fields are scrolled.
  saveButton: [299, 500],
  // Beside the dialog: the page shows through its backdrop here.
  backdrop: [4, 540],
};

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { stdio: ["ignore", "pipe", "ignore"] });

export function focus(id) {
  xdotool("windowactivate", "--sync", id);
}

// Callers wait for what the click does; a click that only moves the focus shows nothing to
// wait for, so clickField gives the page a moment to take it before keys follow.
export async function click(id, [x, y]) {
  xdotool("mousemove", "--window", id, x, y, "click", 1);
}

export async function clickField(id, at) {
  await click(id, at);
  await sleep(250);
}

// Keys that move the focus or fill a field show nothing to wait for either: each gets a moment.
export async function keys(...names) {
  for (const name of names) {
    xdotool("key", name);
    await sleep(120);
  }
}

export async function type(text) {
  xdotool("type", "--delay", 80, text);
  await sleep(150);
}

const probe = join(mkdtempSync(join(tmpdir(), "widget-probe-")), "window.png");

// The modal backdrop darkens the page around the dialog.
function dialogShown(id) {
  execFileSync("import", ["-window", id, probe]);
  const colour = pixel(probe, ...AT.backdrop);
  return parseInt(colour.slice(1, 3), 16) < 200;
}

// Clicks the settings button until the dialog opens: until the page has loaded both records,
// nothing answers the click.
export async function openSettings(id) {
  await waitFor(async () => {
    await click(id, AT.settingsButton);
    return waitFor(() => dialogShown(id), { timeout: 500, what: "the dialog" }).catch(() => false);
  }, { interval: 0, what: "the settings dialog to open" });
}

export const waitForDialogClosed = (id) => waitFor(() => !dialogShown(id), { what: "the settings dialog to close" });

// The box lies under the buttons until the fields scroll; from the lunch end's minutes the
// tab order runs over the tone to the box, which scrolls into view when focused.
export async function toggleAlwaysOnTop(id) {
  await clickField(id, AT.lunchEndMinutes);
  await keys("Tab", "Tab", "space");
}

export async function pressSave(id) {
  await click(id, AT.saveButton);
  await waitForDialogClosed(id);
}
