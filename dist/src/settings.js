const TIME_FIELDS = ["workStart", "workEnd", "lunchStart", "lunchEnd"];

// A value a control cannot hold (an unknown tone, a time such as 9:00) leaves it empty.
export function fillSettingsForm(form, settings) {
  for (const [name, value] of Object.entries(settings)) {
    const control = form.elements.namedItem(name);
    if (!control) continue;
    if (control.type === "checkbox") control.checked = Boolean(value);
    else control.value = value;
  }
}

// An emptied time field keeps the current time; settings without a control pass through.
export function readSettingsForm(form, current) {
  const valueOf = (name) => form.elements.namedItem(name).value;
  const next = { ...current };
  for (const name of TIME_FIELDS) next[name] = valueOf(name) || current[name];
  next.tone = valueOf("tone") || "soft";
  next.alwaysOnTop = form.elements.namedItem("alwaysOnTop").checked;
  return next;
}

// Times are compared as texts, which orders two-digit "HH:MM" times correctly.
export function isValidWorkRange(settings) {
  return (settings.workStart ?? "") < (settings.workEnd ?? "");
}
