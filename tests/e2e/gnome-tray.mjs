// The widget's tray as GNOME Shell shows it: its items among those the shell's watcher holds,
// its icons on the top bar, its menu there, and what the shell logs about them.
import { execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { ARTIFACTS, IDENTIFIER, TITLE, readImage, waitFor } from "./desktop.mjs";
import { busCall } from "./gnome-shell.mjs";
import { end } from "./session-bus.mjs";

const STAND_IN_ITEM = join(import.meta.dirname, "status-notifier-item.py");
const BAR_HEIGHT = 32;
const YELLOW = [0xff, 0xcc, 0x4d]; // the square of the tray image

// What the shell's extension logs mentions its own code, the items or their menus; what the
// window manager warns of is about the widget's window, which the menu shows and hides.
const ABOUT_ITEMS = /appindicator|statusnotifier|dbusmenu|JS ERROR|brelloctuvvick|quarnelle|Window manager warning/i;

export const aboutItems = (shell, from) => shell.log().slice(from).split("\n").filter((line) => ABOUT_ITEMS.test(line));

// The widget's items among those the watcher holds, as { main, "main-tray" } of { bus, path },
// once both are there.
export function widgetItems(shell, pid) {
  const found = {};
  for (const entry of shell.registered()) {
    const [bus, path = "/StatusNotifierItem"] = entry.split(/@(?=\/)/);
    try {
      const owner = busCall(shell.env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.GetConnectionUnixProcessID", bus);
      if (owner !== `(uint32 ${pid},)`) continue;
      const id = /'([^']*)'/.exec(busCall(shell.env, bus, path, "org.freedesktop.DBus.Properties.Get",
        "org.kde.StatusNotifierItem", "Id"))[1];
      found[id.slice(IDENTIFIER.length + 1)] = { bus, path };
    } catch {
      // gone meanwhile
    }
  }
  return found.main && found["main-tray"] && found;
}

function topBar(shell, name) {
  const path = join(ARTIFACTS, name);
  execFileSync("import", ["-window", "root", "-crop", `1280x${BAR_HEIGHT}+0+0`, path], { env: shell.env });
  return readImage(path);
}

const near = (rgb, colour) => rgb.every((value, channel) => Math.abs(value - colour[channel]) <= 40);
const bright = (rgb) => rgb.every((value) => value >= 180);

// The icons at the right of the top bar (clear of the clock in its middle), left to right, as
// runs of columns that hold bright or yellow pixels, each with its count of yellow pixels.
function rightIcons(bar) {
  const icons = [];
  let gap = Infinity;
  for (let x = Math.round(bar.width * 0.7); x < bar.width; x += 1) {
    let drawn = false;
    let yellow = 0;
    for (let y = 4; y < BAR_HEIGHT - 4; y += 1) {
      const rgb = bar.rgb(x, y);
      if (near(rgb, YELLOW)) yellow += 1;
      drawn ||= bright(rgb) || near(rgb, YELLOW);
    }
    if (drawn && gap > 3) icons.push({ from: x, to: x, yellow: 0 });
    if (drawn) Object.assign(icons.at(-1), { to: x, yellow: icons.at(-1).yellow + yellow });
    gap = drawn ? 0 : gap + 1;
  }
  return icons;
}

// Both icons drawn: the configured one with the yellow of its picture, and "main-tray" the one
// beside it that is not the shell's own system menu at the far right.
export async function bothIconsDrawn(shell, name) {
  return waitFor(() => {
    const icons = rightIcons(topBar(shell, name)).slice(0, -1);
    const configured = icons.find((icon) => icon.yellow >= 20);
    const others = icons.filter((icon) => icon !== configured);
    return configured && others.length === 1 && { configured, appTray: others[0] };
  }, { timeout: 120000, what: "both icons on the top bar" });
}

function menuTextPixels(shell, name) {
  const path = join(ARTIFACTS, name);
  execFileSync("import", ["-window", "root", "-crop", "400x200+880+36", path], { env: shell.env });
  const image = readImage(path);
  let count = 0;
  for (let y = 0; y < image.height; y += 1) for (let x = 0; x < image.width; x += 1) if (bright(image.rgb(x, y))) count += 1;
  return count;
}

export const MENU = { show: 1, hide: 2, quit: 3 };

// Opens the menu of "main-tray" with a left click, as GNOME does, and chooses the item at
// `position` from the keyboard: the first Down moves to the first item.
export async function chooseFromMenu(shell, appTray, position) {
  const xdotool = (...args) => execFileSync("xdotool", args, { env: shell.env });
  xdotool("mousemove", String(Math.round((appTray.from + appTray.to) / 2)), "16", "click", "1");
  await waitFor(() => menuTextPixels(shell, "gnome-menu.png") >= 100, { what: "the menu of main-tray" });
  xdotool("key", ...Array(position).fill("Down"), "Return");
}

export const quitFromMenu = (shell, appTray) => chooseFromMenu(shell, appTray, MENU.quit);

// Whether the process shows its window on the shell's display.
export function windowShown(shell, pid) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid), "--name", TITLE],
      { env: shell.env, stdio: ["ignore", "pipe", "ignore"] }).toString().trim() !== "";
  } catch {
    return false;
  }
}

// The shell lets an item go half a second after its bus connection has gone. Once it has let a
// stand-in item go that left after the widget's, it has done all it does about the widget's.
export async function shellCaughtUp(shell) {
  const item = spawn("/usr/bin/python3", [STAND_IN_ITEM], { env: shell.env, stdio: ["ignore", "pipe", "inherit"] });
  const name = await new Promise((settle) => createInterface({ input: item.stdout }).once("line", settle));
  const listed = () => shell.registered().some((entry) => entry.startsWith(`${name}@`));
  await waitFor(listed, { what: "the stand-in item to register" });
  await end(item);
  await waitFor(() => !listed(), { what: "the shell to let the stand-in item go" });
}

