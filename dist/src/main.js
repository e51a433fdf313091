import { calculateWorkdayState } from "./countdown.js";
import { pickMessage, pickTitle } from "./messages.js";
import { FocusTimer } from "./focus-timer.js";
import { makeReportPng } from "./report-canvas.js";
import { loadDailyStats, loadSettings, refreshDailyStats, saveDailyStats, saveSettings } from "./storage.js";
import { DownloadError, revealReportInFolder, saveReportPng, setAlwaysOnTop } from "./host-bridge.js";
import { fillSettingsForm, isValidWorkRange, readSettingsForm } from "./settings.js";

const CLOCK_PERIOD_MS = 1000;
const TOAST_MS = 3600;

let settings;
let stats;
let currentState;
let messagePhase = "";
let toastTimer = null;
let focusTimer;
let clockTimer = null;
// What the timer panel shows, kept while the page is hidden and shown when it comes back.
let timerView = null;
// Whether the last write of the day's record failed and the user has been told.
let statsFailureTold = false;

const el = (id) => document.getElementById(id);

// A write of an unchanged value still costs a style, layout and accessibility pass.
function setText(id, text) {
  const element = el(id);
  if (element.textContent !== text) element.textContent = text;
}

// Nothing reacts and nothing ticks until both records are loaded.
async function start() {
  settings = await loadSettings();
  stats = await loadDailyStats();
  currentState = calculateWorkdayState(new Date(), settings);
  focusTimer = new FocusTimer({ onTick: showTimerSnapshot, onDone: completeSession });
  bindHandlers();
  renderClock();
  renderStats();
  document.addEventListener("visibilitychange", followVisibility);
  if (!document.hidden) startClock();
}

function startClock() {
  clockTimer = setInterval(renderClock, CLOCK_PERIOD_MS);
}

// Hidden, the page does nothing once a second; shown again, it catches up at once. The
// focus timer keeps its own schedule throughout.
function followVisibility() {
  clearInterval(clockTimer);
  clockTimer = null;
  if (document.hidden) return;
  renderClock();
  if (timerView) renderTimer();
  startClock();
}

function bindHandlers() {
  el("openSettings").addEventListener("click", openSettings);
  el("settingsForm").addEventListener("submit", handleSettingsSubmit);
  el("settingsForm").addEventListener("keydown", submitOnEnter);
  for (const button of document.querySelectorAll("[data-focus]")) {
    button.addEventListener("click", () => startFocus(Number(button.dataset.focus)));
  }
  el("pauseTimer").addEventListener("click", togglePause);
  el("resetTimer").addEventListener("click", resetFocus);
  el("saveReport").addEventListener("click", handleSaveReport);
  document.addEventListener("keydown", handleShortcut);
}

function renderClock() {
  currentState = calculateWorkdayState(new Date(), settings);
  setText("phaseLabel", currentState.label);
  setText("countdownText", currentState.countdownText);
  setText("progressText", currentState.progressText);
  const bar = el("progressBar").style;
  const width = `${Math.round(currentState.progress * 100)}%`;
  if (bar.width !== width) bar.width = width;
  // The message stays for as long as the phase does.
  if (currentState.phase !== messagePhase) {
    messagePhase = currentState.phase;
    setText("messageText", pickMessage(messagePhase, settings.tone));
  }
}

function renderStats() {
  setText("sessionCount", String(stats.focusSessionsCompleted ?? 0));
  setText("focusMinutes", `${stats.focusMinutes ?? 0}분`);
  setText("todayTitle", pickTitle(stats));
}

function showToast(text, kind = "ok") {
  const toast = el("toast");
  setText("toast", text);
  toast.classList.toggle("error", kind === "error");
  toast.hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => {
    toast.hidden = true;
  }, TOAST_MS);
}

// The notice for a record whose native write failed (`failure` as the store gives it), named
// by `what`: whether the change outlasts a restart depends on local storage having kept it.
function failureNotice(what, { reason, kept }) {
  const fate = kept ? "따로 적어 두었으니 다음 시작 때 다시 저장합니다." : "따로 적어 둘 곳도 없어 다시 시작하면 사라집니다.";
  return `${what}을 저장하지 못했습니다: ${reason}. ${fate}`;
}

// The day's record is written again and again in the background; a failure is told once,
// and again only after a write has succeeded in between. Gives the notice to show, or null.
function statsFailureNotice(failure) {
  const tell = failure !== null && !statsFailureTold;
  statsFailureTold = failure !== null;
  return tell ? failureNotice("오늘 기록", failure) : null;
}

function startFocus(minutes) {
  el("timerPanel").hidden = false;
  focusTimer.start(minutes);
  showToast(`${minutes}분 살이 시작. 인간다운 척을 시작합니다.`);
}

function showTimerSnapshot({ state, remainingText }) {
  timerView = { text: remainingText, status: state === "paused" ? "잠깐 인간성 충전 중" : "인간다운 척 진행 중" };
  if (!document.hidden) renderTimer();
}

function renderTimer() {
  setText("timerText", timerView.text);
  setText("timerStatus", timerView.status);
}

function togglePause() {
  if (focusTimer.state === "paused") {
    focusTimer.resume();
    showToast("다시 살이 재개. 꽤 책임감 있습니다.");
  } else {
    focusTimer.pause();
    showToast("잠깐 멈춤. 탈주는 아닙니다.");
  }
}

function resetFocus() {
  focusTimer.reset();
  showToast("타이머를 초기화했습니다. 탈주 미수로 기록하지는 않겠습니다.");
}

// Counts toward the start-up day's record, even after midnight, on top of what another
// running copy of the widget may have counted meanwhile.
async function completeSession(minutes) {
  await refreshDailyStats(stats);
  stats.focusSessionsCompleted = (stats.focusSessionsCompleted ?? 0) + 1;
  stats.focusMinutes = (stats.focusMinutes ?? 0) + minutes;
  const failure = statsFailureNotice(await saveDailyStats(stats));
  timerView = { ...timerView, status: "인간 승리. 꽤 그럴듯했습니다." };
  renderTimer();
  renderStats();
  if (failure) showToast(failure, "error");
}

async function handleSaveReport() {
  const button = el("saveReport");
  button.disabled = true;
  try {
    // The bare clock state carries no message, so the certificate prints its fixed line.
    const dataUrl = await makeReportPng({ state: currentState, stats });
    const path = await saveReportPng(dataUrl, `brelloc-tuvvick-${stats.date}.png`);
    // Only a certificate that was written counts as saved.
    stats.reportSaved = true;
    const recordFailure = statsFailureNotice(await saveDailyStats(stats));
    const revealed = path ? await revealReportInFolder(path) : false;
    const saved = path
      ? `인증서 저장 완료${revealed ? " · 탐색기에서 위치를 열었습니다" : ""}: ${path}`
      : "인증서 PNG 저장 완료. 오늘도 버틴 흔적이 생겼습니다.";
    showToast(recordFailure ? `${saved} ${recordFailure}` : saved, recordFailure ? "error" : "ok");
  } catch (error) {
    console.error(error);
    const reason = error instanceof DownloadError ? `: ${error.message}` : "";
    showToast(`인증서 저장에 실패했습니다${reason}. 그래도 오늘 버틴 건 사실입니다.`, "error");
  } finally {
    button.disabled = false;
  }
}

// Shift makes no difference; a save already under way does not block another.
function handleShortcut(event) {
  if (!(event.ctrlKey || event.metaKey) || event.key?.toLowerCase() !== "s") return;
  event.preventDefault();
  handleSaveReport();
}

function openSettings() {
  fillSettingsForm(el("settingsForm"), settings);
  el("settingsDialog").showModal();
}

// Enter in a field saves: left to the browser, it would press the form's first submit
// button, the close button, and throw the edits away.
function submitOnEnter(event) {
  if (event.key !== "Enter" || event.isComposing || event.target.tagName !== "INPUT") return;
  event.preventDefault();
  event.currentTarget.requestSubmit(el("saveSettings"));
}

// The two "cancel" buttons submit too; the dialog form closes on them by itself.
async function handleSettingsSubmit(event) {
  if (event.submitter?.value === "cancel") return;
  event.preventDefault();
  const next = readSettingsForm(event.currentTarget, settings);
  if (!isValidWorkRange(next)) {
    showToast("퇴근 시간은 출근 시간보다 뒤여야 합니다. 사회생활도 순서가 있습니다.", "error");
    return;
  }
  settings = next;
  const failure = await saveSettings(settings);
  await setAlwaysOnTop(settings.alwaysOnTop);
  el("settingsDialog").close();
  messagePhase = "";
  renderClock();
  if (failure) showToast(failureNotice("설정", failure), "error");
  else showToast("설정 저장 완료. 이제 더 꼬닥게 버틸 수 있습니다.");
}

start();
