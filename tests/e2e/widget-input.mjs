// A person's hands on the widget: the pointer and the keyboard through xdotool, at the places
// where the 360x560 page puts its controls (measured from screenshots of the real window).
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { actUntil, pixel, waitFor } from "./desktop.mjs";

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

const xdotool = (...args) =>
  execFileSync("xdotool", args.map(String), { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();

export function focus(id) {
  xdotool("windowactivate", "--sync", id);
}

// Callers wait for what the click does.
export async function click(id, [x, y]) {
  xdotool("mousemove", "--window", id, x, y, "click", 1);
}

const probe = join(mkdtempSync(join(tmpdir(), "widget-probe-")), "window.png");

// The middle of the window, where the dialog lies, clear of its backdrop, which the page's
// clock shows through.
const MIDDLE = { left: 30, top: 30, width: 300, height: 500 };

function middleOf(id) {
  execFileSync("import", ["-window", id, probe]);
  const { left, top, width, height } = MIDDLE;
  return execFileSync("convert", [probe, "-crop", `${width}x${height}+${left}+${top}`, "+repage", "rgb:-"]);
}

// The page takes the pointer and the keys in queues of their own, so a key may overtake a
// click sent before it, or a click the keys. Every input here changes what the middle of
// the window shows (the focus moves, a field fills, a box is ticked, the dialog closes): the
// next one goes once the page has drawn that change. Resolves to what the middle shows then.
async function drawn(id, act) {
  const before = middleOf(id);
  await act();
  return waitFor(() => {
    const now = middleOf(id);
    return !now.equals(before) && now;
  }, { interval: 50, what: "the input to show" });
}

export const clickField = (id, at) => drawn(id, () => click(id, at));

// Keys go to the active window, the widget's.
export async function keys(...names) {
  const id = xdotool("getactivewindow");
  for (const name of names) await drawn(id, () => xdotool("key", name));
}

// A time field takes the digits typed into it as one number only when they come close
// together, so the text goes at once; the next input waits until the open dialog, where
// nothing else moves, has shown all of it and come to rest.
export async function type(text) {
  const id = xdotool("getactivewindow");
  let last = await drawn(id, () => xdotool("type", "--delay", 80, text));
  await waitFor(() => {
    const now = middleOf(id);
    const same = now.equals(last);
    last = now;
    return same;
  }, { interval: 50, what: "the typed text to come to rest" });
}

// The modal backdrop darkens the page around the dialog.
function dialogShown(id) {
  execFileSync("import", ["-window", id, probe]);
  const colour = pixel(probe, ...AT.backdrop);
  return parseInt(colour.slice(1, 3), 16) < 200;
}

// Clicks the settings button until the dialog opens: until the page has loaded both records,
// nothing answers the click. A click after the dialog has opened would land on its close
// button, so each click gets a while to open it.
export const openSettings = (id) =>
  actUntil(() => click(id, AT.settingsButton), () => dialogShown(id), { what: "the settings dialog to open" });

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
