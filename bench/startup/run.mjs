// Start-up time from exec to the first page's load event: the widget beside a bare
// WebKitGTK window loading the same page from a file and rendering in software, as the
// widget's view does. Prints both medians and the ratio.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { assemblePage } from "../../tests/browser/page-files.mjs";

const root = resolve(import.meta.dirname, "../..");
const build = join(root, "build");
const runs = Number(process.env.RUNS ?? 15);

function timeToLoad(command, args, home) {
  const out = join(home, "loaded");
  rmSync(out, { force: true });
  const env = {
    ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_STATE_HOME: join(home, "state"),
    XDG_CACHE_HOME: join(home, "cache"), LD_PRELOAD: join(build, "bench/startup/libload_probe.so"),
    LOAD_PROBE_OUT: out,
  };
  const started = process.hrtime.bigint();
  return new Promise((settle, fail) => {
    const child = spawn(command, args, { env, stdio: "ignore" });
    const guard = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.on("exit", () => {
      clearTimeout(guard);
      try {
        settle(Number(BigInt(readFileSync(out, "utf8").trim()) - started) / 1e6);
      } catch {
        fail(new Error(`${command} never finished loading`));
      }
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const home = mkdtempSync(join(tmpdir(), "bench-startup-"));
const widget = [];
const bare = [];
const page = pathToFileURL(join(assemblePage(join(home, "page")), "index.html")).href;
for (let i = 0; i < runs; i++) {
  widget.push(await timeToLoad(join(build, "src/brelloctuvvick"), [], home));
  bare.push(await timeToLoad(join(build, "bench/startup/bare_webview"), [page], home));
}
// WebKit's helper processes may still be writing their caches for a moment.
rmSync(home, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });

const ours = median(widget);
const floor = median(bare);
console.log(`startup (exec to first load event), median of ${runs} runs`);
console.log(`  widget       ${ours.toFixed(1)} ms`);
console.log(`  bare webview ${floor.toFixed(1)} ms`);
console.log(`  ratio        ${(ours / floor).toFixed(3)}  (goal <= 1.10)`);
