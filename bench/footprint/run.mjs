// The visible, idle widget's footprint beside Debian's Chromium showing the same page as an
// app window: the memory (PSS summed over the whole process tree) and the CPU time the tree
// uses over DURATION seconds (default 60), after SETTLE seconds (default 10) for start-up to
// die down. Chromium gets the page from a loopback server with a stand-in bridge, a fresh
// profile and the test display. Both run one after the other, with a private session bus.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { homeEnvironment, launch, makeHome, waitFor, waitForWindow } from "../../tests/e2e/desktop.mjs";
import { startSessionBus } from "../../tests/e2e/session-bus.mjs";
import { startPageServer } from "../../tests/browser/page-server.mjs";
import { assemblePage } from "../../tests/browser/page-files.mjs";
import { cpuSeconds, pssKiB, tree } from "./process-tree.mjs";

const duration = Number(process.env.DURATION ?? 60);
const settle = Number(process.env.SETTLE ?? 10);

// As tests/browser/browser.mjs starts it, but with a window, and without the offer to
// translate the Korean page, which the widget does not show either.
const CHROMIUM_ARGS = [
  "--disable-features=Translate",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Answers every command with nothing, as a host without record files would.
const FAKE_HOST = `window.__HOST__ = { core: { invoke: (cmd, args) =>
  Promise.resolve(cmd === "save_report_png" ? "/tmp/" + args.filename : null) } };
`;

// The page folder with the stand-in bridge loaded before the page's own script.
function pageWithFakeHost(folder) {
  assemblePage(folder);
  writeFileSync(join(folder, "fake-host.js"), FAKE_HOST);
  const index = readFileSync(join(folder, "index.html"), "utf8");
  writeFileSync(join(folder, "index.html"), index.replace("</head>", '  <script src="fake-host.js"></script>\n</head>'));
  return folder;
}

// Lets the program settle, then measures its tree over the duration.
async function footprint(pid, mark) {
  await sleep(settle * 1000);
  const before = new Map(tree(pid, mark).map(({ pid: member, ticks }) => [member, ticks]));
  await sleep(duration * 1000);
  const members = tree(pid, mark);
  const used = cpuSeconds(members.map(({ pid: member, ticks }) => ({ ticks: ticks - (before.get(member) ?? 0) })));
  return { processes: members.length, pssMiB: pssKiB(members) / 1024, cpuPercent: (100 * used) / duration };
}

function end(pid, mark) {
  for (const { pid: member } of tree(pid, mark).reverse()) {
    try {
      process.kill(member, "SIGKILL");
    } catch {
      // Already gone.
    }
  }
}

async function measureWidget(bus) {
  const folders = makeHome();
  const run = launch(folders, { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    await waitForWindow(run.child.pid);
    return await footprint(run.child.pid);
  } finally {
    end(run.child.pid);
    rmSync(folders.home, { recursive: true, force: true });
  }
}

async function measureChromium(bus) {
  const folder = mkdtempSync(join(tmpdir(), "bench-footprint-"));
  const server = await startPageServer({ root: pageWithFakeHost(join(folder, "page")), files: {} });
  const profile = join(folder, "profile");
  const folders = makeHome();
  const chromium = spawn("/usr/bin/chromium", [
    ...CHROMIUM_ARGS, `--user-data-dir=${profile}`, "--window-size=360,560", `--app=${server.url}`,
  ], { env: homeEnvironment(folders, { DBUS_SESSION_BUS_ADDRESS: bus.address }), stdio: "ignore" });
  try {
    await waitFor(() => tree(chromium.pid, profile).length > 2, { what: "Chromium's renderer" });
    return await footprint(chromium.pid, profile);
  } finally {
    end(chromium.pid, profile);
    await server.close();
    rmSync(folder, { recursive: true, force: true });
    rmSync(folders.home, { recursive: true, force: true });
  }
}

const busFolder = mkdtempSync(join(tmpdir(), "bench-footprint-bus-"));
const bus = await startSessionBus(busFolder);
let widget;
let chromium;
try {
  widget = await measureWidget(bus);
  chromium = await measureChromium(bus);
} finally {
  bus.stop();
  rmSync(busFolder, { recursive: true, force: true });
}

const row = (label, { processes, pssMiB, cpuPercent }) =>
  `  ${label.padEnd(9)} ${pssMiB.toFixed(1).padStart(7)} MiB PSS   ${cpuPercent.toFixed(2).padStart(6)} % of a core` +
  `   (${processes} processes)`;
console.log(`footprint of the visible, idle page over ${duration} s (after ${settle} s to settle)`);
console.log(row("widget", widget));
console.log(row("chromium", chromium));
console.log(`  memory ratio ${(widget.pssMiB / chromium.pssMiB).toFixed(3)}  (goal <= 0.50)`);
console.log(`  CPU ratio    ${(widget.cpuPercent / chromium.cpuPercent).toFixed(3)}  (goal <= 0.50; widget under 1% of a core)`);
