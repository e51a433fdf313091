// The idle widget's footprint, visible and then hidden through its tray icon, beside two
// references measured the same way: a bare WebKitGTK window showing the same page under the
// widget's own settings (software rendering), and the native floor, a GTK label counting down
// once a second. All run in a zone where the working day is under way, so that the page's
// clock ticks, one after the other on a private session bus, in ROUNDS interleaved rounds
// (default 3). For each program's whole process tree: PSS, the unique set (USS, the pages no
// other process maps), its written part (Private_Dirty, which another copy of the program
// running cannot make shared) and the CPU time the scheduler counted over DURATION seconds
// (default 60), after SETTLE seconds (default 10) for start-up or hiding to die down. Prints
// the median of the rounds with their range, and the ratios of the medians with the range
// of the rounds' own ratios.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import {
  ROOT, findWindows, homeEnvironment, launch, makeHome, menuOpen, tickingZone, trayIcons, waitFor,
  waitForWindow,
} from "../../tests/e2e/desktop.mjs";
import { startSessionBus } from "../../tests/e2e/session-bus.mjs";
import { assemblePage } from "../../tests/browser/page-files.mjs";
import { median, range } from "../stats.mjs";
import { CpuMeter, privateDirtyKiB, pssKiB, tree, ussKiB } from "./process-tree.mjs";

const duration = Number(process.env.DURATION ?? 60);
const settle = Number(process.env.SETTLE ?? 10);
const rounds = Number(process.env.ROUNDS ?? 3);

// A window that goes while xdotool reads it makes it complain; the search is tried again.
const xdotool = (...args) =>
  execFileSync("xdotool", args.map(String), { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();

function visibleWindows(pid) {
  try {
    return xdotool("search", "--onlyvisible", "--pid", pid).split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

// Lets the program settle, then measures its tree over the duration, taking the CPU time
// of its threads once a second.
async function footprint(pid) {
  await sleep(settle * 1000);
  const meter = new CpuMeter();
  const start = performance.now();
  const end = start + duration * 1000;
  meter.sample(tree(pid));
  while (performance.now() < end) {
    await sleep(Math.min(1000, end - performance.now()));
    meter.sample(tree(pid));
  }
  const members = tree(pid);
  return {
    processes: members.length,
    pss: pssKiB(members) / 1024,
    uss: ussKiB(members) / 1024,
    dirty: privateDirtyKiB(members) / 1024,
    cpu: meter.nanoseconds / 1e4 / (performance.now() - start),
  };
}

// Hides the widget as a person does: 숨기기, the second item of its own tray icon's menu.
async function hideWidget(pid) {
  const [, appTray] = await waitFor(() => {
    const icons = trayIcons(pid);
    return icons.length === 2 && icons;
  }, { what: "both tray icons" });
  xdotool("mousemove", "--window", appTray, 6, 6);
  xdotool("click", 3);
  await waitFor(() => menuOpen(pid), { what: "the tray menu" });
  xdotool("key", "Down", "Down", "Return");
  await waitFor(() => findWindows(pid).length === 0, { what: "the widget to hide" });
}

async function startWidget(env) {
  const folders = makeHome();
  const run = launch(folders, { env });
  await waitForWindow(run.child.pid);
  return { pid: run.child.pid, hide: () => hideWidget(run.child.pid), folder: folders.home };
}

// A reference program that shows one window and hides it on SIGUSR1.
async function startReference(program, args, env) {
  const folders = makeHome();
  const child = spawn(program, args, { env: homeEnvironment(folders, env), stdio: "ignore" });
  await waitFor(() => visibleWindows(child.pid).length > 0, { what: `${program}'s window` });
  const hide = async () => {
    child.kill("SIGUSR1");
    await waitFor(() => visibleWindows(child.pid).length === 0, { what: `${program} to hide` });
  };
  return { pid: child.pid, hide, folder: folders.home };
}

async function measure(start) {
  const program = await start();
  try {
    const visible = await footprint(program.pid);
    await program.hide();
    const hidden = await footprint(program.pid);
    return { visible, hidden };
  } finally {
    for (const { pid } of tree(program.pid).reverse()) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // Already gone.
      }
    }
    rmSync(program.folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

const folder = mkdtempSync(join(tmpdir(), "bench-footprint-"));
const page = pathToFileURL(join(assemblePage(join(folder, "page")), "index.html")).href;
const bus = await startSessionBus(join(folder, "bus"));
const zone = tickingZone();
const env = { DBUS_SESSION_BUS_ADDRESS: bus.address, TZ: zone };
const programs = {
  widget: () => startWidget(env),
  "bare webview": () => startReference(join(ROOT, "build/bench/startup/bare_webview"), [page], env),
  "native floor": () => startReference(join(ROOT, "build/bench/footprint/native_floor"), [], env),
};
const results = Object.fromEntries(Object.keys(programs).map((name) => [name, []]));
try {
  for (let round = 0; round < rounds; round++) {
    for (const [name, start] of Object.entries(programs)) results[name].push(await measure(start));
  }
} finally {
  bus.stop();
  rmSync(folder, { recursive: true, force: true });
}

const states = ["visible", "hidden"];
const columns = { pss: "PSS MiB", uss: "USS MiB", dirty: "Private_Dirty MiB", cpu: "CPU %" };
const digits = { pss: 1, uss: 1, dirty: 1, cpu: 3 };
const width = 22;
// The median and the range of the values.
const figure = (values, places) => `${median(values).toFixed(places)} ${range(values, places)}`.padStart(width);
const header = (title) => `  ${title.padEnd(22)}${Object.values(columns).map((name) => name.padStart(width)).join("")}`;
console.log(`footprint of the idle page over ${duration} s (after ${settle} s to settle), whole process trees, in ${zone}`);
console.log(`  median of ${rounds} interleaved rounds [range]`);
console.log(`${header("")}  processes`);
for (const [name, measured] of Object.entries(results)) {
  for (const state of states) {
    const row = Object.keys(columns).map((key) => figure(measured.map((round) => round[state][key]), digits[key]));
    const processes = measured.map((round) => round[state].processes).join(",");
    console.log(`  ${`${name}, ${state}`.padEnd(22)}${row.join("")}  ${processes}`);
  }
}
console.log(`  the widget against each reference (widget / reference): ratio of the medians [range of the rounds' ratios]`);
console.log(header(""));
for (const reference of ["bare webview", "native floor"]) {
  for (const state of states) {
    const row = Object.keys(columns).map((key) => {
      const ours = results.widget.map((round) => round[state][key]);
      const theirs = results[reference].map((round) => round[state][key]);
      // A reference that used no CPU at all has no ratio.
      if (theirs.some((value) => value <= 0)) return "-".padStart(width);
      const ratios = ours.map((value, i) => value / theirs[i]);
      return `${(median(ours) / median(theirs)).toFixed(3)} ${range(ratios, 2)}`.padStart(width);
    });
    console.log(`  ${`${reference}, ${state}`.padEnd(22)}${row.join("")}`);
  }
}
