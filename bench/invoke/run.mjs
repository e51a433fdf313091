// Round trip of invoke("load_settings") from the page through the host's bridge, beside a
// bare WebKitGTK script-message echo loading an equivalent page from a file, which answers
// each call with the text of the same settings record, read for it as the command reads it.
// Each page makes 2,000 sequential timed calls after a warm-up; the native side of each times
// a call as the interval until the next one arrives (the page's own clock has whole
// milliseconds only), and notes how long it took to answer. A round trip is thus the native
// side's answering (for the bridge: the command, reading the record and answering) and the
// rest of it (the host's bridge, the web engine's messages and the page). The two programs
// take turns for ROUNDS rounds (default 5); prints the median over the rounds of each one's
// figures with their range, and the ratios of the medians with the range of the rounds' own.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { median, range } from "../stats.mjs";

const root = resolve(import.meta.dirname, "../..");
const build = join(root, "build/bench/invoke");
const rounds = Number(process.env.ROUNDS ?? 5);

// What the program prints on its first output line.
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

const home = mkdtempSync(join(tmpdir(), "bench-invoke-"));
// The settings record the bridge's page saved, which the bare echo then reads for each call:
// written as the bridge answers with it, in JSON without spaces, since the engine's work on
// an answer grows with its length.
const record = join(home, "settings.json");
function keepRecord(data) {
  const saved = readdirSync(data, { recursive: true }).find((path) => path.endsWith("settings.json"));
  writeFileSync(record, JSON.stringify(JSON.parse(readFileSync(join(data, saved), "utf8"))));
}
const programs = {
  bridge: [join(build, "invoke_driver"), []],
  "bare echo": [join(build, "bare_echo"), [pathToFileURL(join(root, "bench/invoke/bare.html")).href, record]],
};
const measures = {
  p50: "round trip p50",
  p99: "round trip p99",
  answering: "answering p50",
  rest: "the rest p50",
  page: "page clock a call",
};
const figures = Object.fromEntries(
  Object.keys(programs).map((name) => [name, Object.fromEntries(Object.keys(measures).map((key) => [key, []]))]),
);
let calls = 0;
for (let round = 0; round < rounds; round++) {
  for (const [name, [command, args]] of Object.entries(programs)) {
    const folder = join(home, `${round}-${name}`);
    const { intervals, answering, pageMs } = await timedCalls(command, args, folder);
    if (name === "bridge") keepRecord(join(folder, "data"));
    calls = intervals.length;
    const own = figures[name];
    own.p50.push(percentile(intervals, 50));
    own.p99.push(percentile(intervals, 99));
    own.answering.push(percentile(answering, 50));
    own.rest.push(percentile(intervals.map((interval, i) => interval - answering[i]), 50));
    own.page.push(pageMs / intervals.length);
  }
}
rmSync(home, { recursive: true, force: true });

const figure = (values) => `${median(values).toFixed(3)} ${range(values)}`;
console.log(`invoke round trip (load_settings), ${calls} calls a round, median of ${rounds} rounds [range], ms`);
console.log(`  ${"".padEnd(20)}${Object.keys(programs).map((name) => name.padStart(22)).join("")}` +
  `${"ratio".padStart(22)}`);
for (const [key, title] of Object.entries(measures)) {
  const ours = figures.bridge[key];
  const theirs = figures["bare echo"][key];
  const ratios = ours.map((value, round) => value / theirs[round]);
  const ratio = `${(median(ours) / median(theirs)).toFixed(3)} ${range(ratios, 2)}`;
  const goal = key === "p50" || key === "p99" ? "  (goal <= 1.25)" : "";
  console.log(`  ${title.padEnd(20)}${figure(ours).padStart(22)}${figure(theirs).padStart(22)}${ratio.padStart(22)}${goal}`);
}
// What the bridge and the command add to a call, as a share of the bridge's round trip.
const added = figures.bridge.p50.map((value, round) => (value - figures["bare echo"].p50[round]) / value);
const share = (value) => `${(100 * value).toFixed(1)} %`;
console.log(`  the bridge's share of its p50: ${share(median(added))} [${share(Math.min(...added))} to ${share(Math.max(...added))}]`);
