// The native commands, reached through the host's global bridge object.
export function invokeHost(name, args = {}) {
  const core = globalThis.window?.__HOST__?.core;
  if (typeof core?.invoke !== "function") {
    return Promise.reject(new Error("host bridge unavailable"));
  }
  return core.invoke(name, args);
}

export async function setAlwaysOnTop(enabled) {
  try {
    return await invokeHost("set_always_on_top", { enabled });
  } catch {
    return null;
  }
}

// How a download the page started ended, told by the host as this event on the window:
// { name, saved, error }, error being the system's text when it was not saved.
const DOWNLOAD_ENDED = "host-download-ended";
// Where no host tells (a plain browser), the download is taken as saved after this long.
const DOWNLOAD_WAIT_MS = 5000;

// A download that the host could not put in place; the message is the system's text.
export class DownloadError extends Error {}

// Resolves with the saved file's full path, or with null when the image went
// to the web view's own download instead; rejects with a DownloadError when
// that download failed too.
export async function saveReportPng(dataUrl, filename) {
  try {
    return await invokeHost("save_report_png", { dataUrl, filename });
  } catch {
    const ended = downloadEnded(filename);
    downloadDataUrl(dataUrl, filename);
    const { saved, error } = await ended;
    if (!saved) throw new DownloadError(error);
    return null;
  }
}

export async function revealReportInFolder(path) {
  if (!path) return false;
  try {
    await invokeHost("reveal_report_in_folder", { path });
    return true;
  } catch {
    return false;
  }
}

function downloadDataUrl(dataUrl, filename) {
  const link = document.createElement("a");
  link.href = dataUrl;
  link.download = filename;
  document.body.append(link);
  link.click();
  link.remove();
}

// The outcome of the next download of the file `name`.
function downloadEnded(name) {
  return new Promise((settle) => {
    const onEnded = ({ detail }) => detail?.name === name && finish(detail);
    const timer = setTimeout(() => finish({ saved: true }), DOWNLOAD_WAIT_MS);
    function finish(outcome) {
      clearTimeout(timer);
      window.removeEventListener(DOWNLOAD_ENDED, onEnded);
      settle(outcome);
    }
    window.addEventListener(DOWNLOAD_ENDED, onEnded);
  });
}
