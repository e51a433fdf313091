// Round trip of invoke("load_settings") from the page through the host's bridge, beside a
// bare WebKitGTK script-message echo loading an equivalent page from a file. Each page makes
// 2,000 sequential timed calls after a warm-up; the native side of each times a call as the
// interval until the next one arrives (the page's own clock has whole milliseconds only).
// The two programs take turns for ROUNDS rounds (default 3); prints the median over the
// rounds of each one's p50 and p99, and the ratios.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const root = resolve(import.meta.dirname, "../..");
const build = join(root, "build/bench/invoke");
const rounds = Number(process.env.ROUNDS ?? 3);

// The intervals the program prints on its first output line, with the page's own total.
function timedCalls(command, args, home) {
  const env = { ...process.env, HOME: home };
  for (const [name, folder] of [["XDG_DATA_HOME", "data"], ["XDG_STATE_HOME", "state"], ["XDG_CONFIG_HOME", "config"], ["XDG_CACHE_HOME", "cache"]]) {
    env[name] = join(home, folder);
    mkdirSync(env[name], { recursive: true });
  }
  return new Promise((settle, fail) => {
    const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "ignore"] });
    const guard = setTimeout(() => child.kill("SIGKILL"), 120000);
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.on("exit", () => {
      clearTimeout(guard);
      try {
        settle(JSON.parse(out.split("\n")[0]));
      } catch {
        fail(new Error(`${command} reported no intervals`));
      }
    });
  });
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const median = (values) => percentile(values, 50);

const programs = {
  bridge: [join(build, "invoke_driver"), []],
  "bare echo": [join(build, "bare_echo"), [pathToFileURL(join(root, "bench/invoke/bare.html")).href]],
};
const figures = Object.fromEntries(Object.keys(programs).map((name) => [name, { p50: [], p99: [], page: [] }]));
const home = mkdtempSync(join(tmpdir(), "bench-invoke-"));
let calls = 0;
for (let round = 0; round < rounds; round++) {
  for (const [name, [command, args]] of Object.entries(programs)) {
    const { intervals, pageMs } = await timedCalls(command, args, join(home, `${round}-${name}`));
    calls = intervals.length;
    figures[name].p50.push(percentile(intervals, 50));
    figures[name].p99.push(percentile(intervals, 99));
    figures[name].page.push(pageMs / intervals.length);
  }
}
rmSync(home, { recursive: true, force: true });

console.log(`invoke round trip (load_settings), ${calls} calls a round, median of ${rounds} rounds`);
for (const [name, { p50, p99, page }] of Object.entries(figures)) {
  console.log(`  ${name.padEnd(10)} p50 ${median(p50).toFixed(3)} ms   p99 ${median(p99).toFixed(3)} ms` +
    `   (page clock: ${median(page).toFixed(3)} ms a call)`);
}
for (const p of ["p50", "p99"]) {
  const ratio = median(figures.bridge[p]) / median(figures["bare echo"][p]);
  console.log(`  ratio ${p}  ${ratio.toFixed(3)}  (goal <= 1.25)`);
}
