// The window stays the widget's own: links and files dropped onto it by a real drag source
// load nothing, and when the web process dies the page comes back, until it dies too often.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, readdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { pathToFileURL } from "node:url";
import {
  ROOT, launch, makeHome, stop, ticking, tickingZone, waitFor, waitForWindow, webProcesses,
} from "./desktop.mjs";
import { keys, openSettings, waitForDialogClosed } from "./widget-input.mjs";

const DRAG_SOURCE = join(ROOT, "tests/e2e/drag-source.py");
const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();

function foreignServer() {
  const paths = [];
  const server = createServer((request, response) => {
    paths.push(request.url);
    response.setHeader("Content-Type", "text/html");
    response.end("<title>foreign</title><p>foreign");
  });
  return new Promise((settle) =>
    server.listen(0, "127.0.0.1", () => settle({ server, paths, origin: `http://127.0.0.1:${server.address().port}` })),
  );
}

// Drags the URI from a drag source of its own onto the middle of the window with the
// pointer's button held, as a person would; answers whether a drop target took the data.
async function dragOnto(id, uri) {
  const source = spawn("/usr/bin/python3", [DRAG_SOURCE, uri, "900", "100"], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = [];
  const reader = createInterface({ input: source.stdout });
  reader.on("line", (line) => lines.push(line));
  try {
    await waitFor(() => lines.includes("ready"), { what: "the drag source" });
    const sourceId = await waitFor(() => xdotool("search", "--onlyvisible", "--pid", source.pid).split("\n")[0]);
    const at = (window) => {
      const geometry = Object.fromEntries(
        xdotool("getwindowgeometry", "--shell", window).split("\n").map((line) => line.split("=")),
      );
      return [Number(geometry.X) + Number(geometry.WIDTH) / 2, Number(geometry.Y) + Number(geometry.HEIGHT) / 2];
    };
    const [fromX, fromY] = at(sourceId);
    const [toX, toY] = at(id);
    xdotool("mousemove", fromX, fromY);
    xdotool("mousedown", 1);
    xdotool("mousemove", fromX + 20, fromY + 20);
    await waitFor(() => lines.includes("started"), { what: "the drag to start" });
    xdotool("mousemove", toX, toY);
    await waitFor(() => lines.includes("accepted"), { what: "the window to offer to take the drop" });
    xdotool("mouseup", 1);
    await waitFor(() => lines.includes("ended"), { what: "the drag to end" });
    return lines.includes("delivered");
  } finally {
    source.kill();
  }
}

describe("the window stays the widget's own", () => {
  let foreign;

  before(async () => {
    foreign = await foreignServer();
  });
  after(() => foreign?.server.close());

  async function start(t, folders) {
    const run = launch(folders, { env: { TZ: tickingZone() } });
    t.after(() => stop(run));
    return { run, id: await waitForWindow(run.child.pid) };
  }

  test("links and files dropped onto the window load nothing, and the page goes on", async (t) => {
    const folders = makeHome();
    const page = join(folders.home, "dropped.html");
    writeFileSync(page, `<title>dropped</title><script>fetch("${foreign.origin}/from-file");
      location.href = "${foreign.origin}/file-redirect";</script>`);
    const picture = join(folders.home, "dropped.png");
    copyFileSync(join(ROOT, "icons/128x128.png"), picture);

    const { id } = await start(t, folders);
    await ticking(id, "before-drops");
    for (const [name, uri] of [
      ["link", `${foreign.origin}/link`],
      ["html-file", pathToFileURL(page).href],
      ["png-file", pathToFileURL(picture).href],
    ]) {
      assert.ok(await dragOnto(id, uri), `${name}: the window took the drop`);
      // The page takes the drop and later input in order: once a click has opened its dialog,
      // it has handled the drop and asked for whatever the drop would load.
      await openSettings(id);
      await keys("Escape");
      await waitForDialogClosed(id);
      assert.ok(await ticking(id, `after-drop-${name}`), name);
    }
    assert.deepEqual(foreign.paths, []);
    assert.deepEqual(readdirSync(folders.downloads), []);
  });

  test("a killed web process is replaced and the page comes back; killed three times within a minute, the program ends with 101", async (t) => {
    const { run, id } = await start(t, makeHome());
    await ticking(id, "before-kills");
    for (let kill = 1; kill <= 2; kill++) {
      const [victim] = await waitFor(() => webProcesses(run.child.pid).length === 1 && webProcesses(run.child.pid), {
        what: "one web process",
      });
      process.kill(victim, "SIGKILL");
      await waitFor(() => !webProcesses(run.child.pid).includes(victim), { what: "the web process to go" });
      assert.ok(await ticking(id, `after-kill-${kill}`), `alive after kill ${kill}`);
    }
    const [last] = await waitFor(() => webProcesses(run.child.pid).length === 1 && webProcesses(run.child.pid), {
      what: "one web process",
    });
    process.kill(last, "SIGKILL");
    const ended = await run.exited;
    assert.equal(ended.code, 101, ended.stderr);
    assert.equal(ended.stderr, "the web process ended 3 times within a minute; giving up\n");
  });
});
