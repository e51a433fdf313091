// Saving the day's certificate: the widget's whole road from the click on "리포트 저장" to the
// PNG in Downloads, beside the page's makeReportPng drawing alone in the same web view in the
// same run (the floor). A preloaded probe times both inside the real executable; revealing
// goes to a stand-in file manager on a private session bus. RUNS sets the number of timed
// runs of each (default 15). Prints both medians and the ratio.
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { EXECUTABLE, ROOT, launch, makeHome } from "../../tests/e2e/desktop.mjs";
import { startFileManager, startSessionBus } from "../../tests/e2e/session-bus.mjs";

const runs = Number(process.env.RUNS ?? 15);
const folders = makeHome();
const out = join(folders.home, "certificate-times.json");
const bus = await startSessionBus(join(folders.home, "bus"));
const fileManager = await startFileManager(bus, join(folders.home, "file-manager.log"));

let results;
try {
  const run = launch(folders, {
    env: {
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      LD_PRELOAD: join(ROOT, "build/bench/certificate/libcertificate_probe.so"),
      CERT_PROBE_OUT: out,
      CERT_PROBE_WATCH: folders.downloads,
      CERT_PROBE_RUNS: String(runs),
    },
  });
  const ended = await run.exited;
  if (ended.code !== 0) throw new Error(`${EXECUTABLE} ended with ${ended.code}: ${ended.stderr}`);
  results = JSON.parse(readFileSync(out, "utf8"));
} finally {
  fileManager.stop();
  bus.stop();
  rmSync(folders.home, { recursive: true, force: true });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length / 2;
  return sorted.length % 2 ? sorted[Math.floor(middle)] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const whole = median(results.whole);
const floor = median(results.floor);
console.log(`certificate save (request to PNG on disk), median of ${runs} runs each`);
console.log(`  widget, whole road   ${whole.toFixed(1)} ms`);
console.log(`  makeReportPng alone  ${floor.toFixed(1)} ms`);
console.log(`  ratio                ${(whole / floor).toFixed(3)}  (goal <= 1.30)`);
