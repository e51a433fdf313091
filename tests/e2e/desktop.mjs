// Drives the real widget on the test X display: starts it in a private home, finds its
// window, reads its X properties and takes screenshots.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

export const ROOT = resolve(import.meta.dirname, "../..");
export const EXECUTABLE = join(ROOT, "build/src/brelloctuvvick");
export const FAULT_LIBRARY = join(ROOT, "build/tests/e2e/libfault_inject.so");
export const ARTIFACTS = process.env.TEST_ARTIFACTS ?? join(ROOT, "test-artifacts");
export const TITLE = "꼬닥살이.exe";
export const IDENTIFIER = "com.quarnelle.tuvvick";

const homes = [];
// A web process that outlives its widget for a moment may still write into the home as it
// goes; the retries outlast it.
process.on("exit", () => {
  for (const home of homes) rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

// A fresh home with the XDG folders and a Downloads folder inside it, removed when the
// tests end.
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "widget-home-"));
  homes.push(home);
  const folders = {
    home,
    data: join(home, "data"),
    state: join(home, "state"),
    config: join(home, "config"),
    cache: join(home, "cache"),
    downloads: join(home, "Downloads"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  writeFileSync(join(folders.config, "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  return folders;
}

export function homeEnvironment(folders, extra = {}) {
  return {
    ...process.env,
    HOME: folders.home,
    XDG_DATA_HOME: folders.data,
    XDG_STATE_HOME: folders.state,
    XDG_CONFIG_HOME: folders.config,
    XDG_CACHE_HOME: folders.cache,
    ...extra,
  };
}

// Starts the widget; `exited` settles with { code, signal, stderr }.
export function launch(folders, { args = [], env = {} } = {}) {
  const child = spawn(EXECUTABLE, args, { env: homeEnvironment(folders, env), stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  let stdout = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  child.stdout.on("data", (chunk) => (stdout += chunk));
  const exited = new Promise((settle) =>
    child.on("exit", (code, signal) => settle({ code, signal, stderr, stdout })),
  );
  return { child, exited, stderr: () => stderr };
}

function x(command, args) {
  return execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
}

export async function waitFor(check, { timeout = 60000, interval = 100, what = "condition" } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// Acts, gives `check` up to `each` ms to hold, and acts again until it does: for an input the
// widget may miss while it starts (a click before the page answers, a hover before an icon
// takes the pointer). Fails like waitFor once `timeout` has passed.
export async function actUntil(act, check, { timeout = 60000, each = 2000, interval = 100, what = "condition" } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    await act();
    const retry = Math.min(Date.now() + each, until);
    for (;;) {
      const value = await check();
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      if (Date.now() > retry) break;
      await sleep(interval);
    }
  }
}

// A round trip through the window manager, which handles requests in the order the X server
// took them: once it has answered the test's own request, it has handled every request that
// was taken before, such as a client's wish to show, hide or restack a window. It changes the
// number of desktops and back, which nothing in the tests depends on.
export async function windowManagerBarrier() {
  const desktops = () => Number(/= (\d+)/.exec(x("xprop", ["-root", "_NET_NUMBER_OF_DESKTOPS"]))[1]);
  const count = desktops();
  for (const next of [count + 1, count]) {
    x("xdotool", ["set_num_desktops", String(next)]);
    await waitFor(() => desktops() === next, { what: "the window manager to answer" });
  }
}

// The ids of the process's windows that xdotool finds with `options` and that pass `test`;
// a window gone meanwhile fails it.
function windowsOf(pid, options, test) {
  let ids;
  try {
    ids = x("xdotool", ["search", "--pid", String(pid), ...options]).split("\n").filter(Boolean);
  } catch {
    return [];
  }
  return ids.filter((id) => {
    try {
      return test(id);
    } catch {
      return false;
    }
  });
}

// The process's notification-area icons in the order they were made (X gives a client's
// windows rising ids): the configured "main" first, then "main-tray".
export function trayIcons(pid) {
  return windowsOf(pid, ["--class", "brelloctuvvick"], (id) => {
    const info = x("xwininfo", ["-id", id]);
    return info.includes("IsViewable") && Number(/Width: (\d+)/.exec(info)[1]) < 64;
  }).sort((a, b) => Number(a) - Number(b));
}

// The visible top-level windows of a process that bear the widget's title.
export function findWindows(pid) {
  return windowsOf(pid, ["--onlyvisible"], (id) =>
    windowProperty(id, "_NET_WM_NAME").endsWith(`= ${JSON.stringify(TITLE)}`));
}

// The visible windows of a process whose _NET_WM_WINDOW_TYPE names `type` (DIALOG,
// POPUP_MENU, ...).
export function windowsOfType(pid, type) {
  return windowsOf(pid, ["--onlyvisible"], (id) => windowProperty(id, "_NET_WM_WINDOW_TYPE").includes(`_${type}`));
}

// Whether the process shows a popup menu now.
export const menuOpen = (pid) => windowsOfType(pid, "POPUP_MENU").length > 0;

// Whether the process shows a tooltip now.
export const tooltipOpen = (pid) => windowsOfType(pid, "TOOLTIP").length > 0;

// Rests the pointer on the window until the process shows a tooltip. The pointer comes from
// just above it each time, since a window that appeared under a resting pointer sees no motion.
export const hoverForTooltip = (pid, id) =>
  actUntil(() => {
    x("xdotool", ["mousemove", "--window", id, "--", "6", "-12"]);
    x("xdotool", ["mousemove", "--window", id, "6", "6"]);
  }, () => tooltipOpen(pid), { each: 3000, what: "the tooltip" });

export const waitForWindow = (pid) =>
  waitFor(() => findWindows(pid)[0], { what: "the widget's window" });

export function windowProperty(id, name) {
  return x("xprop", ["-id", id, name]);
}

export function isAlwaysOnTop(id) {
  return windowProperty(id, "_NET_WM_STATE").includes("_NET_WM_STATE_ABOVE");
}

// Where the window is on the screen, as the window manager has it.
export function placeOf(id) {
  const geometry = Object.fromEntries(x("xdotool", ["getwindowgeometry", "--shell", id]).split("\n").map((line) => line.split("=")));
  return { x: Number(geometry.X), y: Number(geometry.Y), width: Number(geometry.WIDTH), height: Number(geometry.HEIGHT) };
}

export function innerSize(id) {
  const info = x("xwininfo", ["-id", id]);
  return {
    width: Number(/Width: (\d+)/.exec(info)[1]),
    height: Number(/Height: (\d+)/.exec(info)[1]),
  };
}

// Minimum and maximum size from WM_NORMAL_HINTS, when set.
export function sizeHints(id) {
  const hints = windowProperty(id, "WM_NORMAL_HINTS");
  const pair = (label) => {
    const match = new RegExp(`${label}: (\\d+) by (\\d+)`).exec(hints);
    return match ? { width: Number(match[1]), height: Number(match[2]) } : null;
  };
  return { min: pair("program specified minimum size"), max: pair("program specified maximum size") };
}

export function screenshot(id, file) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const path = join(ARTIFACTS, file);
  execFileSync("import", ["-window", id, path]);
  return path;
}

// The colour at (x, y) of a PNG as "#rrggbb".
export function pixel(path, px, py) {
  const text = x("convert", [path, "-format", `%[hex:p{${px},${py}}]`, "info:"]);
  return `#${text.slice(0, 6).toLowerCase()}`;
}

// A PNG's pixels: rgb(x, y) gives [r, g, b].
export function readImage(path) {
  const size = x("identify", ["-format", "%w %h", path]).split(" ").map(Number);
  const bytes = execFileSync("convert", [path, "-depth", "8", "rgb:-"], { maxBuffer: 64 << 20 });
  const [width, height] = size;
  return { width, height, rgb: (px, py) => [...bytes.subarray(3 * (py * width + px), 3 * (py * width + px) + 3)] };
}

// Asks the window manager to close the window, as its close button does.
export function closeWindow(id) {
  x("xdotool", ["windowactivate", "--sync", id]);
  x("xdotool", ["key", "alt+F4"]);
}

// Kills the widget if it still runs; settles once it has ended.
export function stop(run) {
  if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill("SIGKILL");
  return run.exited;
}

// A hash of the window's pixels.
const pixels = (id, name) => execFileSync("identify", ["-format", "%#", screenshot(id, name)], { encoding: "utf8" });

// A fixed zone in which it is now ten or eleven in the morning, and never UTC (so that a day
// taken in UTC instead of local time shows). The countdown stands still from the end of the
// working day to midnight, so a check that the page's clock ticks runs the widget in this
// zone, whatever the time of day the tests run at.
export function tickingZone() {
  let offset = (10 - new Date().getUTCHours() + 24) % 24 || 1;
  if (offset > 14) offset -= 24;
  return `Etc/GMT${offset > 0 ? "-" : "+"}${Math.abs(offset)}`;
}

// The page is alive when its once-a-second clock changes what the window shows; the widget
// must run in the `tickingZone`.
export async function ticking(id, name) {
  const first = pixels(id, `${name}.png`);
  await waitFor(() => pixels(id, `${name}-later.png`) !== first, { what: `${name}: the clock to tick` });
  return true;
}

// The process ids of every descendant of `pid` running the WebKit web process.
export function webProcesses(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (at) => {
    for (const child of children.get(at) ?? []) {
      try {
        if (readFileSync(`/proc/${child}/cmdline`, "utf8").includes("WebKitWebProcess")) found.push(child);
      } catch {
        // gone meanwhile
      }
      walk(child);
    }
  };
  walk(pid);
  return found;
}
