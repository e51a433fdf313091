// Stand-ins for what the page modules reach in the web view: the host's global
// bridge object, local storage and the document body, installed on globalThis
// for one test. Everything they see lands in one `events` list, in order.
//
// - `answers`: command name to the value the native side answers (null otherwise);
// - `failures`: command name to the failure text the call rejects with;
// - `bridge: false` leaves the host's bridge object out of the window, an EventTarget;
// - `stored`: the local-storage entries at the start;
// - `storageFails: true` makes every local-storage write throw.
export function installFakePage(t, { answers = {}, failures = {}, bridge = true, stored = {}, storageFails = false } = {}) {
  const events = [];
  const entries = new Map(Object.entries(stored));
  const globals = {
    localStorage: {
      getItem: (key) => (entries.has(key) ? entries.get(key) : null),
      setItem(key, value) {
        if (storageFails) throw new Error("QuotaExceededError");
        entries.set(key, String(value));
        events.push(["setItem", key, String(value)]);
      },
      removeItem(key) {
        entries.delete(key);
        events.push(["removeItem", key]);
      },
    },
    document: fakeDocument(events),
    window: new EventTarget(),
  };
  if (bridge) {
    Object.assign(globals.window, {
      __HOST__: {
        core: {
          invoke(name, args) {
            // The real bridge sends the arguments as JSON at once.
            events.push(["invoke", name, JSON.parse(JSON.stringify(args))]);
            if (Object.hasOwn(failures, name)) return Promise.reject(failures[name]);
            return Promise.resolve(Object.hasOwn(answers, name) ? answers[name] : null);
          },
        },
      },
    });
  }
  Object.assign(globalThis, globals);
  t.after(() => {
    for (const name of ["window", "localStorage", "document"]) delete globalThis[name];
  });

  return {
    events,
    entries,
    invocations: () => events.filter(([kind]) => kind === "invoke").map(([, name, args]) => [name, args]),
  };
}

function fakeDocument(events) {
  const children = [];
  return {
    body: {
      append(element) {
        children.push(element);
        events.push(["append", element.tagName]);
      },
    },
    createElement(tagName) {
      const element = {
        tagName,
        href: "",
        download: "",
        click() {
          events.push(["click", { href: element.href, download: element.download, attached: children.includes(element) }]);
        },
        remove() {
          if (children.includes(element)) children.splice(children.indexOf(element), 1);
          events.push(["remove", tagName]);
        },
      };
      return element;
    },
  };
}
