// Run on demand, after a build with tests (too slow for every run of the tests):
//   node tests/e2e/gnome-starts.mjs [starts]
// Starts the widget again and again (20 times unless told) under one GNOME Shell with the
// AppIndicator extension; each time both items must register, both icons show on the top bar,
// 종료 from the menu end the widget with 0 and the shell log nothing about them. Prints one
// line a start and ends with 1 if any start failed.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ARTIFACTS, launch, makeHome, stop, waitFor } from "./desktop.mjs";
import { startGnomeShell } from "./gnome-shell.mjs";
import { aboutItems, bothIconsDrawn, quitFromMenu, shellCaughtUp, widgetItems } from "./gnome-tray.mjs";

const starts = Number(process.argv[2] ?? 20);
const folder = mkdtempSync(join(tmpdir(), "gnome-shell-"));
mkdirSync(ARTIFACTS, { recursive: true });
const shell = await startGnomeShell(folder);
const env = { DISPLAY: shell.env.DISPLAY, DBUS_SESSION_BUS_ADDRESS: shell.env.DBUS_SESSION_BUS_ADDRESS };

let failed = 0;
for (let start = 1; start <= starts; start += 1) {
  const from = shell.log().length;
  const run = launch(makeHome(), { env });
  try {
    await waitFor(() => widgetItems(shell, run.child.pid), { what: "both items to register" });
    const { appTray } = await bothIconsDrawn(shell, `gnome-start-${start}.png`);
    await quitFromMenu(shell, appTray);
    const { code } = await run.exited;
    if (code !== 0) throw new Error(`the widget ended with ${code}`);
    await shellCaughtUp(shell);
    const logged = aboutItems(shell, from);
    if (logged.length > 0) throw new Error(`the shell logged:\n${logged.join("\n")}`);
    console.log(`start ${start}: both icons, 종료 with 0, nothing logged`);
  } catch (error) {
    failed += 1;
    console.log(`start ${start}: ${error.message}`);
    await stop(run);
  }
}
console.log(`${starts - failed} of ${starts} starts showed both icons and left the shell's log silent`);
await shell.stop();
rmSync(folder, { recursive: true, force: true });
process.exit(failed > 0 ? 1 : 0);
