// The widget's own process after its web process has been killed and replaced ten times:
// its private memory (Private_Clean + Private_Dirty) against the same figure before the
// first kill. Three endings within a minute end the program by design, so the kills are
// SPACING seconds apart (default 31), which leaves each new page ample time to be served its
// font; its clock has to tick at the end of that time.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import {
  launch, makeHome, stop, ticking, tickingZone, waitFor, waitForWindow, webProcesses,
} from "../../tests/e2e/desktop.mjs";
import { startSessionBus } from "../../tests/e2e/session-bus.mjs";
import { ussKiB } from "../footprint/process-tree.mjs";

const restarts = Number(process.env.RESTARTS ?? 10);
const spacing = Number(process.env.SPACING ?? 31);
const settle = Number(process.env.SETTLE ?? 10);

const privateMiB = (pid) => ussKiB([{ pid }]) / 1024;

async function measure(bus) {
  const folders = makeHome();
  const run = launch(folders, { env: { DBUS_SESSION_BUS_ADDRESS: bus.address, TZ: tickingZone() } });
  try {
    const pid = run.child.pid;
    const id = await waitForWindow(pid);
    await ticking(id, "restarts-first");
    await sleep(settle * 1000);
    const figures = [privateMiB(pid)];
    for (let restart = 1; restart <= restarts; restart++) {
      const [victim] = await waitFor(() => webProcesses(pid).length === 1 && webProcesses(pid), {
        what: "one web process",
      });
      const killed = Date.now();
      process.kill(victim, "SIGKILL");
      await waitFor(() => !webProcesses(pid).includes(victim), { what: "the web process to go" });
      await sleep(Math.max(0, killed + spacing * 1000 - Date.now()));
      // Long after the reload, so the change seen is the new page's clock, not the reload.
      await ticking(id, `restarts-${restart}`);
      figures.push(privateMiB(pid));
    }
    if (run.child.exitCode !== null) throw new Error(`the widget ended: ${run.stderr()}`);
    return figures;
  } finally {
    await stop(run);
    rmSync(folders.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

const busFolder = mkdtempSync(join(tmpdir(), "bench-restarts-bus-"));
const bus = await startSessionBus(busFolder);
let figures;
try {
  figures = await measure(bus);
} finally {
  bus.stop();
  rmSync(busFolder, { recursive: true, force: true });
}

const first = figures[0];
const last = figures.at(-1);
console.log(`the widget's private memory over ${restarts} web-process restarts, ${spacing} s apart`);
console.log(`  after each   ${figures.map((figure) => figure.toFixed(1)).join(" → ")} MiB`);
console.log(`  before       ${first.toFixed(1)} MiB`);
console.log(`  after        ${last.toFixed(1)} MiB  (${(last - first).toFixed(1)} MiB more)`);
console.log(`  ratio        ${(last / first).toFixed(3)}  (goal: within a few MiB of before)`);
