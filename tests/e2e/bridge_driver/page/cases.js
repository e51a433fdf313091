// Sends every case through the host's bridge, in order, and reports the answers to the
// driver: each answer as {ok, value} or {ok, error}, under the case's name, or "no answer"
// when the call has not settled within five seconds.
const { invoke } = window.__HOST__.core;
const channel = window.webkit.messageHandlers.hostIpc;
const results = {};

function answer(cmd, args, patience = 5000) {
  const settled = invoke(cmd, args).then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
  const unanswered = new Promise((settle) => setTimeout(() => settle("no answer"), patience));
  return Promise.race([settled, unanswered]);
}

async function run(name, cmd, args, patience) {
  results[name] = await answer(cmd, args, patience);
  return results[name];
}

// Lets the runner look at the window before the page goes on.
const checkpoint = (name) => invoke("test_checkpoint", { name });

function smallPng() {
  const canvas = document.createElement("canvas");
  canvas.width = 3;
  canvas.height = 2;
  const context = canvas.getContext("2d");
  context.fillStyle = "#f4c27a";
  context.fillRect(0, 0, 3, 2);
  context.fillStyle = "#203040";
  context.fillRect(1, 0, 1, 2);
  return canvas.toDataURL("image/png");
}

// Keys arrive out of order; the file must hold them sorted.
const settings = {
  workStart: "09:00",
  workEnd: "18:00",
  lunchStart: "12:00",
  lunchEnd: "13:00",
  workDays: [1, 2, 3, 4, 5],
  timerFocusMinutes: 25,
  timerBreakMinutes: 5,
  alwaysOnTop: true,
  tone: "spicy",
  theme: "꼬닥 퇴근\t테마",
};
const stats = {
  date: "2026-12-16",
  openedAt: "2026-12-16T00:02:03.000Z",
  lastActiveAt: "2026-12-16T08:59:59.999Z",
  focusSessionsCompleted: 2,
  focusMinutes: 50,
  reportSaved: false,
};
const pngDataUrl = smallPng();

await run("load_settings before any save", "load_settings");
await run("save_settings", "save_settings", { settings });
await run("load_settings", "load_settings", {});
await run("load_settings with bytes", "load_settings", new Uint8Array([1, 2, 3]));
await run("load_settings with other keys", "load_settings", { settings: null, extra: 1 });
await run("load_daily_stats before any save", "load_daily_stats");
await run("save_daily_stats", "save_daily_stats", { stats });
await run("load_daily_stats", "load_daily_stats");

const saved = await run("save_report_png", "save_report_png", {
  dataUrl: pngDataUrl,
  filename: '꼬닥 증명서 2026/12/16 a\\b:c*d?e"f<g>h|i.png',
});
await run("reveal_report_in_folder missing", "reveal_report_in_folder", { path: `${saved.value}.없음` });
await run("reveal_report_in_folder saved", "reveal_report_in_folder", { path: saved.value });

await checkpoint("initial");
await run("set_always_on_top false", "set_always_on_top", { enabled: false });
await checkpoint("after false");
await run("set_always_on_top 1", "set_always_on_top", { enabled: 1 });
await checkpoint("after 1");
await run("set_always_on_top true", "set_always_on_top", { enabled: true });
await checkpoint("after true");

const refused = [
  ["save_settings without settings", "save_settings", {}],
  ["save_settings with null arguments", "save_settings", null],
  ["save_settings with an array", "save_settings", [{ settings }]],
  ["save_daily_stats without arguments", "save_daily_stats", undefined],
  ["save_report_png without filename", "save_report_png", { dataUrl: pngDataUrl }],
  ["save_report_png without either", "save_report_png", {}],
  ["save_report_png dataUrl 5", "save_report_png", { dataUrl: 5, filename: "x.png" }],
  ["save_report_png filename true", "save_report_png", { dataUrl: pngDataUrl, filename: true }],
  ["set_always_on_top without enabled", "set_always_on_top", { enable: true }],
  ['set_always_on_top "true"', "set_always_on_top", { enabled: "true" }],
  ["set_always_on_top null", "set_always_on_top", { enabled: null }],
  ["set_always_on_top 1.5", "set_always_on_top", { enabled: 1.5 }],
  ["set_always_on_top -3", "set_always_on_top", { enabled: -3 }],
  ["reveal_report_in_folder without path", "reveal_report_in_folder", {}],
  ["reveal_report_in_folder path null", "reveal_report_in_folder", { path: null }],
  ["reveal_report_in_folder path array", "reveal_report_in_folder", { path: ["a"] }],
  ["reveal_report_in_folder path object", "reveal_report_in_folder", { path: { a: 1 } }],
  ["save_settings with bytes", "save_settings", new Uint8Array([123, 125])],
  ["set_always_on_top with bytes", "set_always_on_top", new Uint8Array([1]).buffer],
  ["plugin window always on top", "plugin:window|set_always_on_top", { enabled: false }],
  ["plugin prefix alone", "plugin:", {}],
  ["plugin fs read", "plugin:fs|read_text_file", { path: "/etc/hostname" }],
  ["channel fetch", "plugin:__HOST_CHANNELS__|fetch", {}],
  ["channel fetch with a third part", "plugin:__HOST_CHANNELS__|fetch|more", {}],
  ["capital L", "Load_settings", {}],
  ["trailing space", "load_settings ", {}],
  ["hyphens", "load-settings", {}],
  ["plugin without colon", "plugin", {}],
  ["capital plugin prefix", "Plugin:window|set_always_on_top", { enabled: false }],
  ["empty name", "", {}],
];
for (const [name, cmd, args] of refused) await run(name, cmd, args);

const bytes = new Uint8Array([9, 0, 1, 127, 128, 255, 7]);
await run("echo bytes", "test_echo", bytes.subarray(1, 6));
await run("echo json", "test_echo", { text: 'ㄱ"\\</script>\u2028\u2029😀', list: [-1, 0.5, null, true] });
await run("echo lone surrogates", "test_echo", { text: "a\ud800b", low: "\udc00\ud800", pair: "😀", backslash: "\\ud800" });

// A command that is not a text is refused with an answer.
await run("command 5", 5);
await run("command null", null);
await run("command missing", undefined);
await run("command object", { name: "test_echo" });

// A page can rewrite what the bridge posts, key and all: values in a bytes payload that are
// not bytes must be refused, not wrapped.
const post = channel.postMessage;
for (const [name, values] of [
  ["bytes 256", [1, 256]],
  ["bytes -1", [-1]],
  ["bytes 1.5", [1.5]],
  ['bytes "1"', ["1"]],
  ["bytes null", [null]],
  ["bytes true", [true]],
]) {
  channel.postMessage = (text) => post.call(channel, JSON.stringify({ ...JSON.parse(text), bytes: values }));
  await run(name, "test_echo", new Uint8Array([1]));
}
channel.postMessage = post;

// Messages of the longest length the bridge reads and one more: the posted text is padded
// with a field that nothing reads.
const messageLimit = 64 * 1024 * 1024;
const padTo = (length) => (text) => {
  const pad = "x".repeat(length - text.length - ',"pad":""'.length);
  const padded = JSON.stringify({ ...JSON.parse(text), pad });
  return post.call(channel, padded);
};
channel.postMessage = padTo(messageLimit);
await run("message at the limit", "test_echo", { kept: true }, 30000);
channel.postMessage = padTo(messageLimit + 1);
await run("message over the limit", "test_echo", { kept: true }, 30000);
// The limit is in UTF-8 bytes: a Hangul syllable takes three, so a text of them reaches it
// with a third as many characters.
const padBytesTo = (bytes) => (text) => {
  const room = bytes - text.length - ',"pad":""'.length;
  const pad = "가".repeat(Math.floor(room / 3)) + "x".repeat(room % 3);
  return post.call(channel, JSON.stringify({ ...JSON.parse(text), pad }));
};
channel.postMessage = padBytesTo(messageLimit);
await run("Hangul message at the limit in bytes", "test_echo", { kept: true }, 30000);
channel.postMessage = padBytesTo(messageLimit + 1);
await run("Hangul message a byte over the limit", "test_echo", { kept: true }, 30000);
channel.postMessage = post;
const longSettings = { ...settings, theme: "x".repeat(1024 * 1024) };
await run("save_settings of 1 MiB", "save_settings", { settings: longSettings });
const readBack = await answer("load_settings");
results["load_settings of 1 MiB"] = { ok: readBack.ok, value: readBack.value?.theme === longSettings.theme };
await answer("save_settings", { settings });

// What the native side holds at most for a bytes payload it reads, and for the message of one
// it refuses unread; each is the rise over what it held before. The bridge does not even
// post so long a payload, so the page posts that message itself.
async function memoryRise(name, payload) {
  const before = await invoke("test_peak_memory");
  await run(name, "load_settings", payload, 60000);
  const after = await invoke("test_peak_memory");
  return after.peakKiB - before.residentKiB;
}
const manyZeros = (count) => (text) => post.call(channel, text.replace('"bytes":[0]', `"bytes":[0${",0".repeat(count - 1)}]`));
channel.postMessage = manyZeros(50e6);
const refusedRise = await memoryRise("a message of 50 MB of bytes", new Uint8Array(1));
channel.postMessage = post;
const memory = {
  read: await memoryRise("10 MB of bytes", new Uint8Array(10e6).map((_, i) => (i * 7919) % 256)),
  refused: refusedRise,
};
await run("50 MB of bytes", "load_settings", new Uint8Array(50e6));

// Requests without this run's key must be dropped unanswered. Answers reach the page through
// the bridge's pending-call map, so every id looked up there while the posts are in flight is
// recorded; the call after them must be the only one answered.
const foreignIds = [900001, 900002, 900003, 900004];
const lookedUp = [];
const get = Map.prototype.get;
Map.prototype.get = function (id) {
  lookedUp.push(id);
  return get.call(this, id);
};
channel.postMessage(JSON.stringify({ key: "0".repeat(32), id: foreignIds[0], cmd: "test_marker", payload: {} }));
channel.postMessage(JSON.stringify({ id: foreignIds[1], cmd: "test_marker", payload: {} }));
channel.postMessage(JSON.stringify({ key: "", id: foreignIds[2], cmd: "plugin:window|set_always_on_top", payload: {} }));
channel.postMessage(JSON.stringify({ key: null, id: foreignIds[3], cmd: "test_marker", bytes: [1] }));
channel.postMessage("not json");
channel.postMessage({ id: foreignIds[0], cmd: "test_marker" });
await run("marker through invoke", "test_marker");
Map.prototype.get = get;

// A link with a download attribute saves into the Downloads folder, under the last part of
// the suggested name only.
const link = Object.assign(document.createElement("a"), {
  href: "data:text/plain;charset=utf-8,%EA%BC%AC%EB%8B%A5%20download",
  download: "../outside/page-download.txt",
});
document.body.append(link);
link.click();
link.remove();
await checkpoint("downloaded");

// Every way a page can bring in a document of another origin, or data of its own making, in
// any frame. None may load: the runner's server must see no request at all, and this page
// must stay to report.
const foreign = await invoke("test_foreign_origin");
const frame = (src) => document.body.appendChild(Object.assign(document.createElement("iframe"), { src }));
const frames = [frame(`${foreign}/frame`), frame("data:text/html,<script>parent.postMessage(1)</script>")];
const form = Object.assign(document.createElement("form"), { method: "post", action: `${foreign}/form` });
document.body.append(form);
form.submit();
const opened = window.open(`${foreign}/open`);
location.href = `${foreign}/location`;
location.hash = "#still-here";
// Nor may a fetch, which is no document: the page loads nothing from outside at all.
await fetch(`${foreign}/control`, { mode: "no-cors" }).catch(() => {});
await checkpoint("navigations");
const frameLocations = frames.map((element) => {
  try {
    return element.contentWindow.location.href;
  } catch {
    return "another origin";
  }
});
const navigation = { location: location.href, opened: opened === null, frameLocations };

await invoke("test_report", {
  results,
  pngDataUrl,
  foreignIdsAnswered: lookedUp.filter((id) => foreignIds.includes(id)),
  answersSeen: lookedUp.length,
  navigation,
  memory,
});
