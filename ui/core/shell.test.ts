import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { Window as HappyWindow } from "happy-dom";
import { emit, invoke, listen, mark, SHELL_ABSENT, shellOp, type HostShell, type ShellEvent } from "./shell";

// ---------------------------------------------------------------------------
// The wrappers over window.shell

function fakeShell(overrides: Partial<HostShell> = {}): HostShell {
  return {
    invoke: vi.fn(() => Promise.resolve(null)),
    emit: vi.fn(() => Promise.resolve()),
    listen: vi.fn(() => Promise.resolve(() => {})),
    op: vi.fn(() => Promise.resolve(null)),
    mark: vi.fn(),
    ...overrides,
  };
}

afterEach(() => {
  delete window.shell;
});

describe("without a host", () => {
  it.each([
    ["invoke", () => invoke("list_dir", { path: "/" })],
    ["emit", () => emit("nusk-sync", {})],
    ["shellOp", () => shellOp("window", "hide")],
  ])("%s rejects with the plain text 'shell absent'", async (_name, call) => {
    await expect(call()).rejects.toBe(SHELL_ABSENT);
    expect(SHELL_ABSENT).toBe("shell absent");
  });

  it("listen resolves to an unlisten function and mark does nothing", async () => {
    const unlisten = await listen("x", () => {});
    expect(typeof unlisten).toBe("function");
    expect(() => unlisten()).not.toThrow();
    expect(() => mark("first-paint")).not.toThrow();
  });
});

describe("with a host", () => {
  it("invoke passes name and arguments and resolves with the result", async () => {
    const shell = fakeShell({ invoke: vi.fn(() => Promise.resolve({ b: 1, a: [2] })) });
    window.shell = shell;
    await expect(invoke("read_text", { path: "/tmp/x" })).resolves.toEqual({ b: 1, a: [2] });
    expect(shell.invoke).toHaveBeenCalledWith("read_text", { path: "/tmp/x" });
  });

  it("invoke sends an empty argument object when none is given", async () => {
    const shell = fakeShell();
    window.shell = shell;
    await invoke("data_dir");
    expect(shell.invoke).toHaveBeenCalledWith("data_dir", {});
  });

  it.each([
    ["a plain string", "No such file or directory (os error 2)", "No such file or directory (os error 2)"],
    ["an Error", new Error("Command Launch not found"), "Command Launch not found"],
    ["another value", 42, "42"],
  ])("a rejection with %s reaches the caller as a plain string", async (_kind, reason, text) => {
    const rejecting = () => Promise.reject(reason);
    window.shell = fakeShell({ invoke: vi.fn(rejecting), emit: vi.fn(rejecting), op: vi.fn(rejecting) });
    for (const call of [() => invoke("x"), () => emit("e", 1), () => shellOp("window", "close")]) {
      const error = await call().then(
        () => "resolved",
        (e: unknown) => e,
      );
      expect(error).toBe(text);
    }
  });

  it("emit sends null when there is no payload and resolves to nothing", async () => {
    const shell = fakeShell({ emit: vi.fn(() => Promise.resolve("ignored" as unknown as void)) });
    window.shell = shell;
    await expect(emit("tick")).resolves.toBeUndefined();
    expect(shell.emit).toHaveBeenCalledWith("tick", null);
  });

  it("listen hands the handler the payload only and returns the host's unlisten", async () => {
    let deliver: ((m: ShellEvent) => void) | undefined;
    const hostUnlisten = vi.fn();
    window.shell = fakeShell({
      listen: vi.fn((_event: string, handler: (m: ShellEvent) => void) => {
        deliver = handler;
        return Promise.resolve(hostUnlisten);
      }),
    });
    const seen: unknown[] = [];
    const unlisten = await listen<{ n: number }>("nusk-sync", (payload) => seen.push(payload));
    deliver?.({ event: "nusk-sync", payload: { n: 1 } });
    deliver?.({ event: "nusk-sync", payload: { n: 2 } });
    expect(seen).toEqual([{ n: 1 }, { n: 2 }]);
    expect(window.shell.listen).toHaveBeenCalledWith("nusk-sync", expect.any(Function));
    unlisten();
    expect(hostUnlisten).toHaveBeenCalledTimes(1);
  });

  it("shellOp passes area, operation and arguments", async () => {
    const shell = fakeShell({ op: vi.fn(() => Promise.resolve(true)) });
    window.shell = shell;
    await expect(shellOp<boolean>("dialog", "confirm", { message: "Sûr ?" })).resolves.toBe(true);
    expect(shell.op).toHaveBeenCalledWith("dialog", "confirm", { message: "Sûr ?" });
  });

  it("mark forwards the mark and survives a host without mark or a throwing one", () => {
    const shell = fakeShell();
    window.shell = shell;
    mark("first-paint");
    expect(shell.mark).toHaveBeenCalledWith("first-paint");

    window.shell = fakeShell({ mark: undefined });
    expect(() => mark("first-paint")).not.toThrow();

    window.shell = fakeShell({
      mark: () => {
        throw new Error("trace closed");
      },
    });
    expect(() => mark("first-paint")).not.toThrow();
  });
});

// ---------------------------------------------------------------------------
// The real document-start script of the GTK shell, run in this page with a
// stand-in for WebKit's message handler. WebKit rejects a reply that carries
// an error with an Error object and resolves a result with the JSON text the
// host wrote; the page must see the failure text itself and parsed values in
// the host's key order.

const SHIM_CANDIDATES = ["../../src/platform/gtk/page_shim.js", "../../src/platform/page_shim.js"];
const shimPath = SHIM_CANDIDATES.map((p) => fileURLToPath(new URL(p, import.meta.url))).find((p) => existsSync(p));

describe("the host's page script", () => {
  // The script fixes window.shell for good (not writable, not configurable),
  // as the host injects it once per page: each case gets a page of its own.
  let page: Window & Record<string, unknown>;
  let posted: unknown[];
  let answer: (message: unknown) => Promise<unknown>;

  beforeEach(() => {
    posted = [];
    answer = () => Promise.resolve("null");
    page = new HappyWindow({ url: "app://localhost/index.html" }) as unknown as Window & Record<string, unknown>;
    page.webkit = {
      messageHandlers: {
        shell: {
          postMessage: (message: unknown) => {
            // The wire form is the host's choice: an object or its JSON text.
            posted.push(typeof message === "string" ? JSON.parse(message) : message);
            return answer(message);
          },
        },
      },
    };
  });

  afterEach(async () => {
    await (page as unknown as HappyWindow).happyDOM.close();
  });

  function loadShim(): HostShell {
    expect(shimPath, `page script not found at ${SHIM_CANDIDATES.join(" or ")}`).toBeDefined();
    const source = readFileSync(shimPath!, "utf8");
    // The script is written for a page's global scope: give it the page's
    // window under the names a page script uses.
    new Function("window", "self", "globalThis", "document", source)(page, page, page, page.document);
    expect(page.shell).toBeDefined();
    return page.shell as HostShell;
  }

  it("rejects a failed command with exactly the failure text, as a string", async () => {
    answer = () => Promise.reject(new Error("Command Launch not found"));
    const shell = loadShim();
    const reason = await shell.invoke("Launch", {}).then(
      () => "resolved",
      (e: unknown) => e,
    );
    expect(typeof reason).toBe("string");
    expect(reason).toBe("Command Launch not found");
    expect(posted).toEqual([{ kind: "invoke", name: "Launch", args: {} }]);
  });

  it.each([
    ['{"z":1,"a":{"y":[true,null],"b":"é"}}', { z: 1, a: { y: [true, null], b: "é" } }],
    ["[1,2,3]", [1, 2, 3]],
    ['"texte"', "texte"],
    ["null", null],
    ["0", 0],
  ])("parses the JSON text %s of a result", async (text, value) => {
    answer = () => Promise.resolve(text);
    const shell = loadShim();
    const result = await shell.invoke("read_text", { path: "/tmp/a" });
    expect(result).toEqual(value);
    if (value && typeof value === "object" && !Array.isArray(value)) {
      expect(Object.keys(result as object)).toEqual(Object.keys(value));
    }
    expect(posted).toEqual([{ kind: "invoke", name: "read_text", args: { path: "/tmp/a" } }]);
  });

  it("invoke without arguments sends an empty object", async () => {
    const shell = loadShim();
    await shell.invoke("data_dir");
    expect(posted).toEqual([{ kind: "invoke", name: "data_dir", args: {} }]);
  });

  it("a shell operation goes out as an op message and fails with a plain string", async () => {
    answer = () => Promise.reject(new Error("opération non autorisée : window.show"));
    const shell = loadShim();
    const reason = await shell.op("window", "show", {}).then(
      () => "resolved",
      (e: unknown) => e,
    );
    expect(reason).toBe("opération non autorisée : window.show");
    expect(posted).toEqual([{ kind: "op", area: "window", op: "show", args: {} }]);
  });

  it("the page's own wrappers see the same plain text through the injected object", async () => {
    answer = () => Promise.reject(new Error("Command Launch not found"));
    const shell = loadShim();
    window.shell = shell;
    await expect(invoke("Launch")).rejects.toBe("Command Launch not found");
  });
});
