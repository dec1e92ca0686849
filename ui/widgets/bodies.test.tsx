// The compartment bodies loaded by kind: an empty box while a kind's module
// loads, the body once it is there, and a French notice in place of a body
// whose module cannot be read.
import { cleanup, render, waitFor } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DataDocument, Panel } from "../core/types";
import { BODY_LOAD_FAILED, bodiesFrom } from "./bodies";

afterEach(cleanup);

const panel = { id: "p", title: "", kind: "clock", x: 0, y: 0, w: 4, h: 3 } as Panel;
const doc = {} as DataDocument;

describe("bodies loaded by kind", () => {
  it("keeps an empty box in the compartment until its module is there, then draws the body", async () => {
    let arrive!: () => void;
    const load = vi.fn(
      () =>
        new Promise<{ default: (p: { panel: Panel }) => ReactElement }>((resolve) => {
          arrive = () => resolve({ default: ({ panel: p }) => <p className="drawn">{p.id}</p> });
        }),
    );
    const { clock } = bodiesFrom({ clock: load });
    const first = render(<>{clock!(panel, doc, () => {})}</>);
    expect(first.container.querySelector(".widget-pending")).not.toBeNull();
    expect(first.container.querySelector(".drawn")).toBeNull();
    arrive();
    await waitFor(() => expect(first.container.querySelector(".drawn")?.textContent).toBe("p"));
    expect(first.container.querySelector(".widget-pending")).toBeNull();
    // Another compartment of the kind reads the same module, drawn at once.
    const second = render(<>{clock!({ ...panel, id: "q" }, doc, () => {})}</>);
    expect(second.container.querySelector(".drawn")?.textContent).toBe("q");
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("says in French that the compartment could not be loaded when its module fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      const { clock } = bodiesFrom({ clock: () => Promise.reject(new TypeError("Importing a module script failed.")) });
      const { container, findByRole } = render(<>{clock!(panel, doc, () => {})}</>);
      expect((await findByRole("alert")).textContent).toBe(BODY_LOAD_FAILED);
      expect(container.querySelector(".widget-pending")).toBeNull();
    } finally {
      error.mockRestore();
    }
  });
});
