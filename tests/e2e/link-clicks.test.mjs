// The real widget's page, with a script standing in for a page fault, clicks links to a
// listener on 127.0.0.1 in every way a page can, and a real mouse clicks one: the listener
// accepts no connection at all, not even one that would send nothing, and the widget keeps its
// page and keeps ticking.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:net";
import { execFileSync } from "node:child_process";
import { actUntil, findWindows, makeHome, stop, tickingZone, waitForWindow } from "./desktop.mjs";
import { PAGE_PRELUDE, launchWithScript } from "./page-script.mjs";

// A TCP listener that records every connection it accepts and closes it unread.
async function startAcceptLogger() {
  const accepted = [];
  const server = createServer((socket) => {
    accepted.push(socket.remotePort);
    socket.destroy();
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { port: server.address().port, accepted, close: () => new Promise((done) => server.close(done)) };
}

// Each scripted form is clicked for every origin; then, for each origin in turn, a link laid
// over the whole page waits for a real click. Once the last one is taken the clock's next
// change is posted.
const clicksScript = (origins) => `${PAGE_PRELUDE}
const mark = Math.random();
const origins = ${JSON.stringify(origins)};
const link = (href, attributes = {}) => {
  const element = Object.assign(document.createElement("a"), { href, textContent: "link", ...attributes });
  document.body.append(element);
  return element;
};
const mapArea = (href) => {
  const map = Object.assign(document.createElement("map"), { name: "map" + Math.random() });
  const area = Object.assign(document.createElement("area"), { shape: "rect", coords: "0,0,10,10", href });
  map.append(area);
  const image = Object.assign(document.createElement("img"), { useMap: "#" + map.name, width: 10, height: 10 });
  document.body.append(map, image);
  return area;
};
const scripted = {
  "a.click()": (base) => link(base + "/scripted").click(),
  area: (base) => mapArea(base + "/area").click(),
  "target=_blank": (base) => link(base + "/blank", { target: "_blank" }).click(),
  download: (base) => link(base + "/download", { download: "linked.txt" }).click(),
};
for (const [scheme, base] of Object.entries(origins)) {
  for (const [form, click] of Object.entries(scripted)) {
    click(base);
    post({ clicked: form + " " + scheme, mark });
  }
}
const watchClock = () => {
  const clock = document.getElementById("countdownText");
  const shown = clock.textContent;
  new MutationObserver(() => clock.textContent !== shown && post({ ticked: clock.textContent, href: location.href, mark }))
    .observe(clock, { childList: true, characterData: true, subtree: true });
};
const schemes = Object.keys(origins);
const cover = (index) => {
  const scheme = schemes[index];
  const element = link(origins[scheme] + "/real");
  element.style.cssText = "position: fixed; inset: 0; z-index: 2147483647; background: white;";
  element.addEventListener("click", (event) => {
    if (!event.isTrusted) return;
    post({ realClick: scheme, mark });
    // Removed once the click has been followed: a link taken out of the page follows nothing.
    setTimeout(() => {
      element.remove();
      if (index + 1 < schemes.length) cover(index + 1);
      else watchClock();
    });
  }, { once: true });
  post({ covered: scheme, mark });
};
cover(0);
// WebRTC would reach out past the proxy; the web view offers none.
post({ peerConnection: typeof RTCPeerConnection, mark });
`;

test("no link click of the page, scripted or real, opens a connection, and the widget keeps its page and its clock", async (t) => {
  const http = await startAcceptLogger();
  const https = await startAcceptLogger();
  const origins = { http: `http://127.0.0.1:${http.port}`, https: `https://127.0.0.1:${https.port}` };
  const folders = makeHome();
  const widget = launchWithScript(folders, clicksScript(origins), { TZ: tickingZone() });
  t.after(async () => {
    await stop(widget.run);
    await http.close();
    await https.close();
  });
  const id = await waitForWindow(widget.run.child.pid);
  for (const scheme of Object.keys(origins)) {
    await widget.message((line) => line.covered === scheme, `the link over the page for ${scheme}`);
    await actUntil(
      () => execFileSync("xdotool", ["mousemove", "--window", id, "180", "280", "click", "1"]),
      () => widget.messages().some((line) => line.realClick === scheme),
      { what: `the real click on the ${scheme} link` },
    );
  }
  const { ticked, href } = await widget.message((line) => line.ticked, "the clock to tick after the clicks");

  const clicked = widget.messages().filter((line) => line.clicked).map((line) => line.clicked);
  assert.equal(clicked.length, 8, "every scripted form was clicked for both origins");
  assert.deepEqual({ http: http.accepted, https: https.accepted }, { http: [], https: [] }, "the listeners accepted nothing");
  assert.equal(widget.messages().find((line) => line.peerConnection).peerConnection, "undefined");
  assert.equal(href, "app://localhost/index.html");
  assert.match(ticked, /^\d\d:\d\d:\d\d$/);
  assert.equal(new Set(widget.messages().filter((line) => "mark" in line).map((line) => line.mark)).size, 1, "the page was never loaded again");
  assert.equal(findWindows(widget.run.child.pid).length, 1, "the window still shows, and no other");
});
