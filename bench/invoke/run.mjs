// Round trip of invoke("load_settings") from the page through the host's bridge, beside a
// bare WebKitGTK script-message echo loading an equivalent page from a file. Each page makes
// 2,000 sequential timed calls after a warm-up; the native side of each times a call as the
// interval until the next one arrives (the page's own clock has whole milliseconds only).
// The two programs take turns for ROUNDS rounds (default 5); prints the median over the
// rounds of each one's p50 and p99 with their range, and the ratios of the medians with the
// range of the rounds' own ratios.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { median, range } from "../stats.mjs";

const root = resolve(import.meta.dirname, "../..");
const build = join(root, "build/bench/invoke");
const rounds = Number(process.env.ROUNDS ?? 5);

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

const figure = (values, digits = 3) => `${median(values).toFixed(digits)} ${range(values, digits)}`;
console.log(`invoke round trip (load_settings), ${calls} calls a round, median of ${rounds} rounds [range], ms`);
for (const [name, { p50, p99, page }] of Object.entries(figures)) {
  console.log(`  ${name.padEnd(10)} p50 ${figure(p50)}   p99 ${figure(p99)}   (page clock: ${figure(page)} a call)`);
}
for (const p of ["p50", "p99"]) {
  const ours = figures.bridge[p];
  const theirs = figures["bare echo"][p];
  const ratios = ours.map((value, round) => value / theirs[round]);
  console.log(`  ratio ${p}  ${(median(ours) / median(theirs)).toFixed(3)} ${range(ratios)}  (goal <= 1.25)`);
}
