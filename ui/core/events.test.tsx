import { act, cleanup, renderHook } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BusContext, sendEvent, subscribe, useShellEvent, type EventBus } from "./events";
import { EventNet } from "./testing/fakeShell";

afterEach(() => cleanup());

/** A bus whose listen answers only when the test says so. */
function slowBus() {
  const handlers: ((p: unknown) => void)[] = [];
  const unlisten = vi.fn();
  let resolveListen: (() => void) | null = null;
  const bus: EventBus = {
    emit: async () => {},
    listen: (_event, handler) =>
      new Promise((resolve) => {
        handlers.push(handler);
        resolveListen = () => resolve(unlisten);
      }),
  };
  return { bus, handlers, unlisten, finishListen: () => resolveListen?.() };
}

describe("subscribe", () => {
  it("delivers while active and stops with the host's unlisten", async () => {
    const { bus, handlers, unlisten, finishListen } = slowBus();
    const got: unknown[] = [];
    const sub = subscribe(bus, "e", (p) => got.push(p));
    finishListen();
    await sub.ready;
    handlers[0]("un");
    sub.stop();
    expect(unlisten).toHaveBeenCalledTimes(1);
    handlers[0]("deux");
    expect(got).toEqual(["un"]);
  });

  it("removes a listener stopped before it was in place, and never delivers to it", async () => {
    const { bus, handlers, unlisten, finishListen } = slowBus();
    const handler = vi.fn();
    const sub = subscribe(bus, "e", handler);
    sub.stop();
    handlers[0]("trop tôt");
    finishListen();
    await sub.ready;
    expect(unlisten).toHaveBeenCalledTimes(1);
    handlers[0]("trop tard");
    expect(handler).not.toHaveBeenCalled();
  });

  it("ignores a listen failure", async () => {
    const bus: EventBus = { emit: async () => {}, listen: () => Promise.reject("refusé") };
    const sub = subscribe(bus, "e", () => {});
    await expect(sub.ready).resolves.toBeUndefined();
    expect(() => sub.stop()).not.toThrow();
  });
});

describe("sendEvent", () => {
  it("ignores a send that fails or throws", async () => {
    const rejecting: EventBus = { emit: () => Promise.reject("non"), listen: async () => () => {} };
    const throwing: EventBus = {
      emit: () => {
        throw new Error("non");
      },
      listen: async () => () => {},
    };
    expect(() => sendEvent(rejecting, "nusk-hello", {})).not.toThrow();
    expect(() => sendEvent(throwing, "nusk-hello", {})).not.toThrow();
    await new Promise((r) => setTimeout(r, 0));
  });
});

describe("useShellEvent", () => {
  it("delivers each event once to the latest handler under StrictMode, and stops on unmount", async () => {
    const net = new EventNet();
    const bus = net.endpoint("page");
    const other = net.endpoint("other");
    const wrapper = ({ children }: { children: ReactNode }) => (
      <StrictMode>
        <BusContext.Provider value={bus}>{children}</BusContext.Provider>
      </StrictMode>
    );
    const got: string[] = [];
    const { rerender, unmount } = renderHook(
      ({ tag }: { tag: string }) => useShellEvent("toggle-bar", (p) => got.push(`${tag}:${String(p)}`)),
      { wrapper, initialProps: { tag: "a" } },
    );
    await act(async () => {
      await other.emit("toggle-bar", 1);
    });
    rerender({ tag: "b" });
    await act(async () => {
      await other.emit("toggle-bar", 2);
    });
    unmount();
    await act(async () => {
      await other.emit("toggle-bar", 3);
    });
    expect(got).toEqual(["a:1", "b:2"]);
  });

  it("does not listen while disabled", async () => {
    const net = new EventNet();
    const listen = vi.fn(net.endpoint("page").listen);
    const bus: EventBus = { emit: async () => {}, listen };
    renderHook(() => useShellEvent("new-panel", () => {}, false), {
      wrapper: ({ children }: { children: ReactNode }) => <BusContext.Provider value={bus}>{children}</BusContext.Provider>,
    });
    expect(listen).not.toHaveBeenCalled();
  });
});
