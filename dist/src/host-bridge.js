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

// Resolves with the saved file's full path, or with null when the image went
// to the web view's own download instead.
export async function saveReportPng(dataUrl, filename) {
  try {
    return await invokeHost("save_report_png", { dataUrl, filename });
  } catch {
    downloadDataUrl(dataUrl, filename);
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
