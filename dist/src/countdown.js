export const DEFAULT_SETTINGS = Object.freeze({
  workStart: "09:00",
  workEnd: "18:00",
  lunchStart: "12:00",
  lunchEnd: "13:00",
  workDays: Object.freeze([1, 2, 3, 4, 5]),
  timerFocusMinutes: 25,
  timerBreakMinutes: 5,
  alwaysOnTop: true,
  tone: "soft",
  theme: "default",
});

const DAYS_SEARCHED = 15;

const pad2 = (value) => String(value).padStart(2, "0");

function readTimePiece(piece) {
  const value = Number(piece);
  return Number.isFinite(value) ? Math.trunc(value) : 0;
}

// "HH:MM" on the given local day; any seconds piece is ignored and
// out-of-range values carry over as the calendar does (24:00 is the next midnight).
function parseTime(day, value) {
  const [hours, minutes] = String(value || "00:00").split(":");
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), readTimePiece(hours), readTimePiece(minutes));
}

function formatDuration(ms) {
  const totalSeconds = Math.max(0, Math.floor(ms / 1000));
  const days = Math.floor(totalSeconds / 86400);
  const clock = [
    Math.floor((totalSeconds % 86400) / 3600),
    Math.floor((totalSeconds % 3600) / 60),
    totalSeconds % 60,
  ].map(pad2).join(":");
  return days > 0 ? `${days}일 ${clock}` : clock;
}

// A stored workDays that is not a list counts as no work days at all.
function isWorkDay(day, settings) {
  return Array.isArray(settings.workDays) && settings.workDays.includes(day.getDay());
}

function nextWorkStart(now, settings) {
  for (let add = 0; add < DAYS_SEARCHED; add += 1) {
    const day = new Date(now);
    day.setDate(day.getDate() + add);
    if (!isWorkDay(day, settings)) continue;
    const start = parseTime(day, settings.workStart);
    if (start > now) return start;
  }
  return null;
}

function makeState(phase, label, remainingMs, progress, countdownText, progressText) {
  return { phase, label, remainingMs, progress, countdownText, progressText };
}

function dayOffState(now, settings) {
  const next = nextWorkStart(now, settings);
  if (!next) {
    return makeState("weekend", "휴식 중", 0, 1, "휴식 중", "오늘은 출근 버튼을 누르지 않아도 됩니다.");
  }
  const remainingMs = next - now;
  return makeState("weekend", "휴식 중", remainingMs, 1, formatDuration(remainingMs), "다음 출근까지 남은 시간입니다.");
}

function workingPhase(now, lunchStart, lunchEnd, progress) {
  if (now >= lunchStart && now < lunchEnd) return "lunch";
  if (progress > 0.9) return "almostDone";
  if (progress > 0.55) return "afternoon";
  return "working";
}

export function calculateWorkdayState(now = new Date(), rawSettings = {}) {
  const settings = { ...DEFAULT_SETTINGS, ...rawSettings };
  if (!isWorkDay(now, settings)) return dayOffState(now, settings);

  const start = parseTime(now, settings.workStart);
  const end = parseTime(now, settings.workEnd);
  if (now < start) {
    const remainingMs = start - now;
    return makeState("before", "출근 전", remainingMs, 0, formatDuration(remainingMs), "출근까지 남은 시간입니다. 평화를 기억하세요.");
  }
  if (now >= end) {
    const next = nextWorkStart(now, settings);
    return makeState("done", "퇴근 가능", next ? next - now : 0, 1, "퇴근!", "살이율 100% · 오늘도 형태를 유지했습니다.");
  }

  const totalMs = Math.max(1, end - start);
  const elapsedMs = Math.max(0, now - start);
  const progress = Math.min(1, elapsedMs / totalMs);
  const phase = workingPhase(now, parseTime(now, settings.lunchStart), parseTime(now, settings.lunchEnd), progress);
  const label = phase === "lunch" ? "합법적 멍때림" : "퇴근까지";
  const remainingMs = end - now;
  return makeState(phase, label, remainingMs, progress, formatDuration(remainingMs), `살이율 ${Math.round(progress * 100)}%`);
}

export function getTodayKey(now = new Date()) {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}
