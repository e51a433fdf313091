// Start-up time from exec to the window mapped, to the first page's load event and to the
// page's countdown drawn with its first value: the widget beside a bare WebKitGTK window
// loading the same page from a file and rendering in software, as the widget's view does.
// Both run in a zone where the working day is under way, in turns, each from a home of its
// own kept from one untimed first run. Prints each figure's median and spread, and the
// ratios of the medians with the spread of the ratios of the runs taken in turn.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { assemblePage } from "../../tests/browser/page-files.mjs";
import { tickingZone } from "../../tests/e2e/desktop.mjs";
import { median, spread } from "../stats.mjs";

const root = resolve(import.meta.dirname, "../..");
const build = join(root, "build");
const runs = Number(process.env.RUNS ?? 15);
const moments = ["mapped", "loaded", "counted"];
const titles = { mapped: "to the window mapped", loaded: "to the load event", counted: "to the countdown drawn" };

// Milliseconds from exec to each moment the probe notes.
function timeToStart(command, args, home, zone) {
  const out = join(home, "started");
  rmSync(out, { force: true });
  const env = {
    ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_STATE_HOME: join(home, "state"),
    XDG_CONFIG_HOME: join(home, "config"), XDG_CACHE_HOME: join(home, "cache"), TZ: zone,
    LD_PRELOAD: join(build, "bench/startup/libstartup_probe.so"), STARTUP_PROBE_OUT: out,
  };
  const started = process.hrtime.bigint();
  return new Promise((settle, fail) => {
    const child = spawn(command, args, { env, stdio: "ignore" });
    const guard = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.on("exit", () => {
      clearTimeout(guard);
      try {
        const times = readFileSync(out, "utf8").trim().split(" ").map((time) => Number(BigInt(time) - started) / 1e6);
        settle(Object.fromEntries(moments.map((moment, i) => [moment, times[i]])));
      } catch {
        fail(new Error(`${command} never showed its countdown`));
      }
    });
  });
}

const folder = mkdtempSync(join(tmpdir(), "bench-startup-"));
const page = pathToFileURL(join(assemblePage(join(folder, "page")), "index.html")).href;
const programs = {
  widget: [join(build, "src/brelloctuvvick"), []],
  "bare webview": [join(build, "bench/startup/bare_webview"), [page]],
};
const zone = tickingZone();
const figures = {};
for (const [name, [command, args]] of Object.entries(programs)) {
  const home = join(folder, name);
  for (const sub of ["data", "state", "config", "cache"]) mkdirSync(join(home, sub), { recursive: true });
  programs[name].push(home);
  await timeToStart(command, args, home, zone);
  figures[name] = Object.fromEntries(moments.map((moment) => [moment, []]));
}
for (let i = 0; i < runs; i++) {
  for (const [name, [command, args, home]] of Object.entries(programs)) {
    const times = await timeToStart(command, args, home, zone);
    for (const moment of moments) figures[name][moment].push(times[moment]);
  }
}
// WebKit's helper processes may still be writing their caches for a moment.
rmSync(folder, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });

const ours = figures.widget;
const floor = figures["bare webview"];
console.log(`startup from exec, ${runs} runs each in turns (in ${zone}), ms: median (IQR, min–max)`);
for (const moment of moments) {
  console.log(`  ${titles[moment]}`);
  console.log(`    widget       ${spread(ours[moment])}`);
  console.log(`    bare webview ${spread(floor[moment])}`);
  const ratios = ours[moment].map((time, i) => time / floor[moment][i]);
  const goal = moment === "loaded" ? "" : "  (goal <= 1.10)";
  console.log(`    ratio        ${(median(ours[moment]) / median(floor[moment])).toFixed(3)}${goal}`);
  console.log(`    turn by turn ${spread(ratios, 3)}`);
}
