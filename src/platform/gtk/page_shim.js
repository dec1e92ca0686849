// Injected by the host at document start into the top frame of every page of
// the app scheme. Defines the one global object `window.shell` (the bridge to
// the host) and replaces alert, confirm and Notification by the shell's own.
//
// Every call goes to the host's "shell" message handler and is answered once:
// results arrive as JSON text (parsed here, so key order is kept) and failures
// as an Error whose message is the host's text; callers get that text as a
// plain string.
(function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "shell")) return;

  // The host turns this into true when it records start-up marks.
  const TRACE = false;
  // The host writes here a secret of this window's top frame: a message
  // without it (posted from another frame, which has no shim) is refused.
  const FRAME = "";

  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.shell;
  // Taken now, before any page script could replace them and read the secret.
  const postText = handler ? handler.postMessage.bind(handler) : null;
  const parse = JSON.parse;

  function failureText(reason) {
    if (typeof reason === "string") return reason;
    if (reason && typeof reason.message === "string") return reason.message;
    return String(reason);
  }

  // Messages travel as JSON text: the engine's own conversion of objects does
  // not keep the order of their keys.
  const stringify = JSON.stringify;

  function post(message) {
    if (!handler) return Promise.reject("shell absent");
    let sent;
    try {
      sent = postText(FRAME + "\n" + stringify(message));
    } catch (e) {
      return Promise.reject(failureText(e));
    }
    return Promise.resolve(sent).then(
      (text) => (typeof text === "string" ? parse(text) : text === undefined ? null : text),
      (reason) => {
        throw failureText(reason);
      },
    );
  }

  function plainArgs(args) {
    return args === undefined || args === null ? {} : args;
  }

  function invoke(name, args) {
    return post({ kind: "invoke", name: String(name), args: plainArgs(args) });
  }

  function op(area, name, args) {
    return post({ kind: "op", area: String(area), op: String(name), args: plainArgs(args) });
  }

  // event name -> handlers, in the order they were added
  const listeners = new Map();

  function emit(event, payload) {
    return op("event", "emit", { event: String(event), payload: payload === undefined ? null : payload }).then(
      () => undefined,
    );
  }

  function listen(event, fn) {
    const name = String(event);
    if (typeof fn !== "function") return Promise.reject("listen : le gestionnaire doit être une fonction");
    return op("event", "listen", { event: name }).then(() => {
      // Each registration is its own entry, so the same function listening
      // twice is also removed one registration at a time.
      const entry = { fn };
      let list = listeners.get(name);
      if (!list) {
        list = [];
        listeners.set(name, list);
      }
      list.push(entry);
      let active = true;
      return function unlisten() {
        if (!active) return;
        active = false;
        const current = listeners.get(name);
        if (!current) return;
        const i = current.indexOf(entry);
        if (i >= 0) current.splice(i, 1);
        if (current.length === 0) {
          listeners.delete(name);
          op("event", "unlisten", { event: name }).catch(() => {});
        }
      };
    });
  }

  // Called by the host with the event name and the payload as JSON text.
  function dispatch(event, payloadText) {
    const list = listeners.get(event);
    if (!list || list.length === 0) return;
    let payload = null;
    try {
      payload = parse(payloadText);
    } catch (e) {
      return;
    }
    for (const entry of list.slice()) {
      try {
        entry.fn({ event, payload });
      } catch (e) {
        // One failing listener must not keep the others from their event.
        setTimeout(() => {
          throw e;
        });
      }
    }
  }

  function mark(what) {
    if (!TRACE || !handler) return;
    try {
      Promise.resolve(postText(FRAME + "\n" + stringify({ kind: "mark", what: String(what) }))).catch(() => {});
    } catch (e) {
      // A trace mark never breaks the page.
    }
  }

  // Called by the host when the carets stop blinking: the engine leaves the
  // caret in the half of its blink it is in, which may be the dark one. It
  // starts a caret again, shown, only when the caret moves: the focused field
  // is shifted by one pixel for a frame and put back. No event reaches the
  // page, and the field's own inline style is restored as it was.
  function restCaret() {
    const el = document.activeElement;
    if (!(el instanceof HTMLElement)) return;
    const text = (el instanceof HTMLInputElement && typeof el.selectionStart === "number") || el instanceof HTMLTextAreaElement;
    if (!text && !el.isContentEditable) return;
    const value = el.style.getPropertyValue("padding-left");
    const priority = el.style.getPropertyPriority("padding-left");
    const padding = parseFloat(getComputedStyle(el).paddingLeft) || 0;
    el.style.setProperty("padding-left", padding + 1 + "px", "important");
    // The first callback runs before the shifted frame is laid out; the second after.
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        if (value) el.style.setProperty("padding-left", value, priority);
        else el.style.removeProperty("padding-left");
      }),
    );
  }

  const shell = { invoke, emit, listen, op, mark };
  Object.defineProperty(shell, "__dispatch", { value: dispatch, enumerable: false });
  Object.defineProperty(shell, "__restCaret", { value: restCaret, enumerable: false });
  Object.freeze(shell);
  Object.defineProperty(window, "shell", { value: shell, enumerable: false, writable: false, configurable: false });

  // alert: a native notice the page does not wait for.
  window.alert = function alert(text) {
    op("dialog", "message", { message: text === undefined ? "" : String(text) }).catch(() => {});
  };

  // confirm: a native OK/Cancel box; the answer arrives asynchronously and is
  // true only for OK (a failure of the box reads as Cancel).
  window.confirm = function confirm(text) {
    return op("dialog", "message", { message: text === undefined ? "" : String(text), buttons: "okcancel" }).then(
      (answer) => answer === true,
      () => false,
    );
  };

  // Notification: constructing one shows a desktop notification; the
  // permission always reads as granted.
  class ShellNotification extends EventTarget {
    constructor(title, options) {
      super();
      const opts = options || {};
      this.title = String(title);
      this.body = opts.body === undefined || opts.body === null ? "" : String(opts.body);
      this.tag = opts.tag === undefined ? "" : String(opts.tag);
      this.icon = opts.icon === undefined ? "" : String(opts.icon);
      this.data = opts.data === undefined ? null : opts.data;
      this.onclick = null;
      this.onshow = null;
      this.onclose = null;
      this.onerror = null;
      op("notification", "notify", { title: this.title, body: this.body }).then(
        () => {
          const ev = new Event("show");
          if (typeof this.onshow === "function") this.onshow(ev);
          this.dispatchEvent(ev);
        },
        () => {
          const ev = new Event("error");
          if (typeof this.onerror === "function") this.onerror(ev);
          this.dispatchEvent(ev);
        },
      );
    }
    close() {}
    static get permission() {
      return "granted";
    }
    static requestPermission(callback) {
      if (typeof callback === "function") callback("granted");
      return Promise.resolve("granted");
    }
  }
  Object.defineProperty(window, "Notification", { value: ShellNotification, writable: true, configurable: true });

  // The URL opener: a main-button click, without Meta or Alt, that the page has
  // not handled, on a link to http(s), mailto or tel that opens a new window
  // ("_blank") or is made with Ctrl or Shift held, goes to the system's opener.
  const openable = new Set(["http:", "https:", "mailto:", "tel:"]);
  window.addEventListener("click", (e) => {
    if (e.button !== 0 || e.metaKey || e.altKey || e.defaultPrevented) return;
    const start = e.target instanceof Element ? e.target : e.target && e.target.parentElement;
    const link = start && start.closest ? start.closest("a[href]") : null;
    if (!link) return;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch (err) {
      return;
    }
    if (!openable.has(url.protocol)) return;
    if (link.target !== "_blank" && !e.ctrlKey && !e.shiftKey) return;
    e.preventDefault();
    op("opener", "open_url", { url: url.href }).catch(() => {});
  });
})();
