// The idle widget's footprint, visible and then hidden through its tray icon, beside two
// references measured the same way in the same run: a bare WebKitGTK window showing the same
// page under the widget's own settings (software rendering), and the native floor, a GTK
// label counting down once a second. For each program's whole process tree: PSS, the unique
// set (USS, the pages no other process maps, which other programs on the machine cannot
// move) and the CPU time over DURATION seconds (default 60), after SETTLE seconds (default
// 10) for start-up or hiding to die down. All run one after the other on a private session bus.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import {
  ROOT, findWindows, homeEnvironment, launch, makeHome, menuOpen, trayIcons, waitFor, waitForWindow,
} from "../../tests/e2e/desktop.mjs";
import { startSessionBus } from "../../tests/e2e/session-bus.mjs";
import { assemblePage } from "../../tests/browser/page-files.mjs";
import { cpuSeconds, pssKiB, tree, ussKiB } from "./process-tree.mjs";

const duration = Number(process.env.DURATION ?? 60);
const settle = Number(process.env.SETTLE ?? 10);

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();

function visibleWindows(pid) {
  try {
    return xdotool("search", "--onlyvisible", "--pid", pid).split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

// Lets the program settle, then measures its tree over the duration.
async function footprint(pid) {
  await sleep(settle * 1000);
  const before = new Map(tree(pid).map(({ pid: member, ticks }) => [member, ticks]));
  await sleep(duration * 1000);
  const members = tree(pid);
  const used = cpuSeconds(members.map(({ pid: member, ticks }) => ({ ticks: ticks - (before.get(member) ?? 0) })));
  return {
    processes: members.length,
    pssMiB: pssKiB(members) / 1024,
    ussMiB: ussKiB(members) / 1024,
    cpuPercent: (100 * used) / duration,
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
const env = { DBUS_SESSION_BUS_ADDRESS: bus.address };
const results = {};
try {
  results.widget = await measure(() => startWidget(env));
  results["bare webview"] = await measure(() => startReference(join(ROOT, "build/bench/startup/bare_webview"), [page], env));
  results["native floor"] = await measure(() => startReference(join(ROOT, "build/bench/footprint/native_floor"), [], env));
} finally {
  bus.stop();
  rmSync(folder, { recursive: true, force: true });
}

const states = ["visible", "hidden"];
const fixed = (value, width, digits = 1) => value.toFixed(digits).padStart(width);
console.log(`footprint of the idle page over ${duration} s (after ${settle} s to settle), whole process trees`);
console.log(`  ${"".padEnd(22)} ${"PSS MiB".padStart(8)} ${"USS MiB".padStart(8)} ${"CPU %".padStart(8)}  processes`);
for (const [name, result] of Object.entries(results)) {
  for (const state of states) {
    const { pssMiB, ussMiB, cpuPercent, processes } = result[state];
    console.log(`  ${`${name}, ${state}`.padEnd(22)} ${fixed(pssMiB, 8)} ${fixed(ussMiB, 8)} ${fixed(cpuPercent, 8, 2)}  ${processes}`);
  }
}
console.log(`  the widget against each reference (widget / reference)`);
console.log(`  ${"".padEnd(22)} ${"PSS".padStart(8)} ${"USS".padStart(8)} ${"CPU".padStart(8)}`);
for (const reference of ["bare webview", "native floor"]) {
  for (const state of states) {
    const ours = results.widget[state];
    const theirs = results[reference][state];
    // A floor that used no CPU tick at all has no ratio.
    const ratio = (key) => (theirs[key] > 0 ? fixed(ours[key] / theirs[key], 8, 3) : "-".padStart(8));
    console.log(`  ${`${reference}, ${state}`.padEnd(22)} ${ratio("pssMiB")} ${ratio("ussMiB")} ${ratio("cpuPercent")}`);
  }
}
