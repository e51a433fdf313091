// The web view's own menu, opened on a foreign link and on a foreign image that a page script
// put into the real page, and every item of it chosen in turn with the keyboard: nothing
// reaches the server, Downloads stays as the user left it, and the window keeps its page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeHome, menuOpen, stop, waitFor, waitForWindow } from "./desktop.mjs";
import { focus } from "./widget-input.mjs";
import { PAGE_PRELUDE, launchWithScript, startWatchedServer } from "./page-script.mjs";

// More than either menu ever had: with wrap-around, item i mod n is chosen on round i.
const ROUNDS = 12;
const LINK_AT = [180, 50];
const IMAGE_AT = [180, 170];

// The link and the image lie over the page's top, in an editable box, so that the menu on the
// link keeps its editing items. Each menu opened and each F9 pressed is posted, with the
// page's own mark: a page loaded again would have another.
const menuScript = (origin) => `${PAGE_PRELUDE}
const mark = Math.random();
const box = Object.assign(document.createElement("div"), { id: "foreign", contentEditable: "true" });
box.style.cssText = "position: fixed; inset: 0 0 auto 0; z-index: 1000; background: white; font-size: 40px;";
const link = Object.assign(document.createElement("a"), { href: ${JSON.stringify(origin)} + "/linked.bin", textContent: "linked file" });
link.style.cssText = "display: block; height: 100px;";
const image = Object.assign(document.createElement("img"), { src: ${JSON.stringify(origin)} + "/image.png" });
image.style.cssText = "display: block; width: 360px; height: 100px; margin-top: 20px;";
box.append(link, image);
document.body.append(box);
document.addEventListener("contextmenu", () => post({ menu: true, mark }));
document.addEventListener("keydown", (event) => event.key === "F9" && post({ barrier: true, mark, href: location.href }));
post({ ready: true, mark });
`;

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { stdio: ["ignore", "pipe", "ignore"] });

test("no item of the context menu on a foreign link or image loads, downloads or leaves the page", async (t) => {
  const server = await startWatchedServer();
  const folders = makeHome();
  const usersFile = join(folders.downloads, "linked.bin");
  writeFileSync(usersFile, "the user's own file\n");
  const widget = launchWithScript(folders, menuScript(server.origin));
  t.after(async () => {
    await stop(widget.run);
    await server.close();
  });
  const pid = widget.run.child.pid;
  const id = await waitForWindow(pid);
  const { mark } = await widget.message((line) => line.ready, "the page script to run");

  let barriers = 0;
  let decided = 0;
  const shown = {};
  for (const at of [LINK_AT, IMAGE_AT]) {
    for (let round = 0; round < ROUNDS; round++) {
      focus(id);
      xdotool("mousemove", "--window", id, ...at, "click", 3);
      decided += 1;
      await waitFor(() => widget.messages().filter((line) => line.contextMenuDecided).length >= decided,
        { what: `the menu at ${at}, round ${round}` });
      shown[at] = menuOpen(pid);
      if (!shown[at]) break;
      for (let step = 0; step <= round; step++) xdotool("key", "Down");
      xdotool("key", "Return");
      // A submenu opened by the choice is closed too.
      await waitFor(() => (menuOpen(pid) ? (xdotool("key", "Escape"), false) : true), { what: "the menu to close" });
      focus(id);
      xdotool("key", "F9");
      barriers += 1;
      const seen = await waitFor(() => widget.messages().filter((line) => line.barrier)[barriers - 1],
        { what: "the page to answer after the choice" });
      assert.equal(seen.href, "app://localhost/index.html");
    }
  }

  const answers = widget.messages().filter((line) => line.barrier);
  assert.deepEqual(new Set(answers.map((line) => line.mark)), new Set([mark]), "the page was never loaded again");
  assert.deepEqual(server.seen, [], "the server saw nothing");
  assert.deepEqual(readdirSync(folders.downloads), ["linked.bin"]);
  assert.equal(readFileSync(usersFile, "utf8"), "the user's own file\n");
  assert.deepEqual(shown, { [LINK_AT]: true, [IMAGE_AT]: false }, "the editable box keeps a menu, the image has none");
});
