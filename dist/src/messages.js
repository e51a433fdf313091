export const MESSAGES = Object.freeze({
  before: Object.freeze([
    "아직 출근 전입니다. 이 평화를 기억하세요.",
    "사회생활 스킨 장착 준비 중입니다.",
    "커피를 들었다면 이미 절반은 출근했습니다.",
  ]),
  working: Object.freeze([
    "지금은 일하는 척 구간입니다.",
    "회의가 없다는 것만으로도 축복입니다.",
    "아직 인간입니다. 꽤 선방 중입니다.",
    "오늘의 집중력은 소량 입고되었습니다.",
  ]),
  lunch: Object.freeze([
    "합법적 멍때림 시간이 도착했습니다.",
    "점심은 직장인의 작은 퇴근입니다.",
    "밥 먹는 동안만큼은 업무도 눈치껏 조용히.",
  ]),
  afternoon: Object.freeze([
    "커피가 아니면 설명이 안 되는 시간대입니다.",
    "영혼은 먼저 퇴근했습니다.",
    "오후의 당신은 이미 충분히 장합니다.",
    "집중력이 로그아웃되었습니다.",
  ]),
  almostDone: Object.freeze([
    "퇴근까지 조금 남았습니다. 인간의 형태를 유지하세요.",
    "지금부터는 표정 관리 구간입니다.",
    "거의 다 왔습니다. 가방은 아직 참으세요.",
    "칼퇴의 기운이 얇게 감지됩니다.",
  ]),
  done: Object.freeze([
    "축하합니다. 오늘도 사회생활의 형태를 유지했습니다.",
    "퇴근 가능. 더 머무르면 앱도 말리지 못합니다.",
    "오늘의 살이가 정상 종료되었습니다.",
  ]),
  weekend: Object.freeze([
    "오늘은 꼬닥게 쉬어도 됩니다.",
    "출근 버튼이 비활성화된 귀한 날입니다.",
    "업무 알림은 마음속 휴지통으로 이동했습니다.",
  ]),
});

const SPICY_MESSAGES = Object.freeze([
  "월급은 멀고 퇴근은 더디지만, 아무튼 버팁니다.",
  "도망치지 않은 것만으로도 조직 기여입니다.",
]);

export const TITLES = Object.freeze([
  "사회생활 생존자",
  "무표정 고수",
  "카페인 의존형 인간",
  "칼퇴 원정대",
  "점심 이후 좀비",
  "파일명_진짜최종 장인",
  "메신저 읽씹 참전용사",
]);

const TOP_TITLE = "인간 모드 우수자";
const TOP_TITLE_SESSIONS = 4;

// Shared by all phases: the spicy lines appear in every phase's pool.
let lastMessage = "";

export function pickMessage(phase, tone = "soft") {
  const base = Object.hasOwn(MESSAGES, phase) ? MESSAGES[phase] : MESSAGES.working;
  const candidates = tone === "spicy" ? [...base, ...SPICY_MESSAGES] : base;
  const pool = candidates.filter((message) => message !== lastMessage);
  lastMessage = pool.length > 0 ? pool[Math.floor(Math.random() * pool.length)] : base[0];
  return lastMessage;
}

export function pickTitle(stats = {}) {
  const count = stats?.focusSessionsCompleted ?? 0;
  if (count >= TOP_TITLE_SESSIONS) return TOP_TITLE;
  // A negative or non-numeric count from a damaged record still gets a title.
  return TITLES[Math.floor(count % TITLES.length)] ?? TITLES[0];
}
