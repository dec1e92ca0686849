import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { Pencil } from "lucide-react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { contrastText } from "../../styles/color";
import { ContextMenu, moveCursor, placeMenu } from "./ContextMenu";
import type { MenuEntry } from "./model";

afterEach(() => cleanup());

describe("placeMenu", () => {
  it.each([
    ["where it was asked", 100, 120, { left: 100, top: 120 }],
    ["back inside from the bottom right corner", 1010, 760, { left: 1024 - 200 - 8, top: 768 - 300 - 8 }],
    ["at least 8 px from the top left", 2, 3, { left: 8, top: 8 }],
  ])("puts a 200 × 300 menu in a 1024 × 768 window %s", (_what, x, y, want) => {
    expect(placeMenu(x, y, 200, 300, 1024, 768)).toEqual(want);
  });

  it("keeps 8 px from the left and top even when the menu is larger than the window", () => {
    expect(placeMenu(50, 50, 2000, 2000, 1024, 768)).toEqual({ left: 8, top: 8 });
  });
});

describe("moveCursor", () => {
  it.each([
    [-1, 3, "ArrowDown", 0],
    [0, 3, "ArrowDown", 1],
    [2, 3, "ArrowDown", 0],
    [-1, 3, "ArrowUp", 2],
    [-1, 1, "ArrowUp", 0],
    [0, 3, "ArrowUp", 2],
    [2, 3, "ArrowUp", 1],
    [-1, 0, "ArrowDown", -1],
    [-1, 0, "ArrowUp", -1],
  ] as const)("from %i among %i, %s goes to %i", (cursor, n, key, want) => {
    expect(moveCursor(cursor, n, key)).toBe(want);
  });
});

function setup(items: MenuEntry[], x = 40, y = 50) {
  const onClose = vi.fn();
  const view = render(
    <div>
      <button type="button">dehors</button>
      <ContextMenu x={x} y={y} items={items} onClose={onClose} />
    </div>,
  );
  const menu = screen.getByRole("menu");
  return { onClose, menu, view };
}

const curLabel = (menu: HTMLElement) => menu.querySelector(".ctx-item.cur .ctx-label")?.textContent ?? null;

describe("ContextMenu", () => {
  const runs: string[] = [];
  const act_ = (label: string, extra: Partial<Extract<MenuEntry, { onClick: () => void }>> = {}): MenuEntry => ({
    label,
    onClick: () => runs.push(label),
    ...extra,
  });
  afterEach(() => {
    runs.length = 0;
  });
  const items = (): MenuEntry[] => [act_("Un"), act_("Deux", { disabled: true }), { sep: true }, act_("Trois"), act_("Quatre")];

  it("is drawn into the body, outside the page's own elements, and takes the focus", () => {
    const { menu, view } = setup(items());
    expect(menu.parentElement).toBe(document.body);
    expect(view.container.contains(menu)).toBe(false);
    expect(menu.className).toBe("ctxmenu");
    expect(document.activeElement).toBe(menu);
    expect(menu.style.position).toBe("fixed");
  });

  it("moves back inside the window once its size is known", () => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      x: 0, y: 0, left: 0, top: 0, right: 200, bottom: 300, width: 200, height: 300, toJSON: () => ({}),
    } as DOMRect);
    const { menu } = setup(items(), window.innerWidth - 5, window.innerHeight - 5);
    expect(menu.style.left).toBe(`${window.innerWidth - 208}px`);
    expect(menu.style.top).toBe(`${window.innerHeight - 308}px`);
  });

  it("walks the enabled actions with the arrows and runs the one under the cursor with Enter", () => {
    const { menu, onClose } = setup(items());
    expect(curLabel(menu)).toBeNull();
    fireEvent.keyDown(window, { key: "ArrowDown" });
    expect(curLabel(menu)).toBe("Un");
    fireEvent.keyDown(window, { key: "ArrowDown" });
    expect(curLabel(menu)).toBe("Trois");
    fireEvent.keyDown(window, { key: "ArrowDown" });
    fireEvent.keyDown(window, { key: "ArrowDown" });
    expect(curLabel(menu)).toBe("Un");
    fireEvent.keyDown(window, { key: "ArrowUp" });
    expect(curLabel(menu)).toBe("Quatre");
    fireEvent.keyDown(window, { key: "Enter" });
    expect(runs).toEqual(["Quatre"]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("goes to the last enabled action on ArrowUp from no cursor", () => {
    const { menu } = setup([...items(), act_("Cinq", { disabled: true })]);
    fireEvent.keyDown(window, { key: "ArrowUp" });
    expect(curLabel(menu)).toBe("Quatre");
  });

  it("runs with Space, and does nothing with Enter while no action is under the cursor", () => {
    const { onClose } = setup(items());
    fireEvent.keyDown(window, { key: "Enter" });
    expect(runs).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "ArrowDown" });
    fireEvent.keyDown(window, { key: " " });
    expect(runs).toEqual(["Un"]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("keeps its keys from every other handler and lets the others through", () => {
    setup(items());
    const other = vi.fn();
    window.addEventListener("keydown", other);
    document.addEventListener("keydown", other);
    try {
      for (const key of ["ArrowDown", "ArrowUp", "Enter", " ", "Escape"]) {
        const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
        act(() => {
          document.body.dispatchEvent(event);
        });
        expect(event.defaultPrevented).toBe(true);
      }
      expect(other).not.toHaveBeenCalled();
      const plain = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
      act(() => {
        document.body.dispatchEvent(plain);
      });
      expect(plain.defaultPrevented).toBe(false);
      expect(other).toHaveBeenCalledTimes(2);
    } finally {
      window.removeEventListener("keydown", other);
      document.removeEventListener("keydown", other);
    }
  });

  it("moves the cursor under the pointer, and to none over a disabled action", () => {
    const { menu } = setup(items());
    fireEvent.pointerEnter(screen.getByText("Trois").closest("button")!);
    expect(curLabel(menu)).toBe("Trois");
    fireEvent.keyDown(window, { key: "ArrowDown" });
    expect(curLabel(menu)).toBe("Quatre");
    fireEvent.pointerEnter(screen.getByText("Deux").closest("button")!);
    expect(curLabel(menu)).toBeNull();
    fireEvent.keyDown(window, { key: "ArrowDown" });
    expect(curLabel(menu)).toBe("Un");
  });

  it("runs a clicked action and closes, and ignores clicks on a disabled one", () => {
    const { onClose } = setup(items());
    fireEvent.click(screen.getByText("Deux"));
    expect(runs).toEqual([]);
    fireEvent.click(screen.getByText("Trois"));
    expect(runs).toEqual(["Trois"]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes even when the action throws", () => {
    const { onClose } = setup([
      {
        label: "Casse",
        onClick: () => {
          throw new Error("boom");
        },
      },
    ]);
    const swallow = (e: ErrorEvent) => e.preventDefault();
    window.addEventListener("error", swallow);
    vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      fireEvent.click(screen.getByText("Casse"));
    } catch {
      // The action's own failure.
    } finally {
      window.removeEventListener("error", swallow);
    }
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["a press outside", () => fireEvent.pointerDown(screen.getByText("dehors"))],
    ["the window losing the focus", () => fireEvent.blur(window)],
    ["a resize", () => fireEvent(window, new Event("resize"))],
    ["a wheel movement outside", () => fireEvent.wheel(screen.getByText("dehors"))],
    ["a wheel movement inside", () => fireEvent.wheel(screen.getByText("Un"))],
  ])("closes on %s", (_what, happen) => {
    const { onClose } = setup(items());
    happen();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open on a press inside it", () => {
    const { onClose } = setup(items());
    fireEvent.pointerDown(screen.getByText("Deux"));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("suppresses the context menu of its own", () => {
    const { menu } = setup(items());
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    act(() => {
      screen.getByText("Un").dispatchEvent(event);
    });
    expect(event.defaultPrevented).toBe(true);
    expect(menu.isConnected).toBe(true);
  });

  it("draws actions with their icon cell, label, key cap, check mark and marks", () => {
    setup([
      { label: "Plain", icon: Pencil, onClick: () => {} },
      { label: "Off", onClick: () => {}, checked: false, hint: "Ctrl+B" },
      { label: "On", onClick: () => {}, checked: true, danger: true },
      { label: "Dis", onClick: () => {}, disabled: true },
    ]);
    const plain = screen.getByRole("menuitem", { name: "Plain" });
    expect(plain.querySelector(".ctx-ico svg")).not.toBeNull();
    expect(plain.querySelector(".ctx-tick")).toBeNull();
    const off = screen.getByRole("menuitemcheckbox", { name: /Off/ });
    expect(off.getAttribute("aria-checked")).toBe("false");
    expect(off.querySelector(".ctx-ico")?.childElementCount).toBe(0);
    expect(off.querySelector("kbd")?.textContent).toBe("Ctrl+B");
    expect(off.querySelector(".ctx-tick")?.childElementCount).toBe(0);
    const on = screen.getByRole("menuitemcheckbox", { name: /On/ });
    expect(on.getAttribute("aria-checked")).toBe("true");
    expect(on.querySelector(".ctx-tick svg")).not.toBeNull();
    expect(on.className).toBe("ctx-item danger");
    expect((screen.getByRole("menuitem", { name: "Dis" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("draws separators and nothing for an entry of no known shape", () => {
    const { menu } = setup([{ sep: true }, { label: "?" } as unknown as MenuEntry]);
    expect(menu.children).toHaveLength(1);
    expect(menu.children[0].className).toBe("ctx-sep");
    expect(menu.children[0].getAttribute("role")).toBe("separator");
  });

  describe("a colour row", () => {
    const row = (current: string | undefined, onPick = vi.fn()) =>
      ({ label: "Couleur", swatches: ["#3b5bdb", "#f59f00"], current, onPick }) satisfies MenuEntry;

    it("marks no colour when there is none", () => {
      setup([row(undefined)]);
      const group = screen.getByRole("group", { name: "Couleur" });
      expect(group.className).toBe("ctx-swatches");
      const none = within(group).getByRole("button", { name: "Aucune couleur" });
      expect(none.className).toBe("ctx-sw none on");
      expect(group.querySelectorAll(".ctx-sw.on")).toHaveLength(1);
    });

    it("marks the current colour whatever its case, with a check mark", () => {
      setup([row("#F59F00")]);
      const current = screen.getByRole("button", { name: "Couleur #f59f00" });
      expect(current.className).toBe("ctx-sw on");
      expect(current.querySelector("svg")).not.toBeNull();
      expect(current.title).toBe("#f59f00");
      expect(screen.getByRole("button", { name: "Aucune couleur" }).className).toBe("ctx-sw none");
      const other = screen.getByRole("button", { name: "Couleur #3b5bdb" });
      expect(other.className).toBe("ctx-sw");
      expect(other.querySelector("svg")).toBeNull();
    });

    it("fills each swatch with its colour and a readable text colour", () => {
      setup([row(undefined)]);
      const sw = screen.getByRole("button", { name: "Couleur #f59f00" });
      const probe = document.createElement("div");
      probe.style.background = "#f59f00";
      probe.style.color = contrastText("#f59f00");
      expect(sw.style.background).toBe(probe.style.background);
      expect(sw.style.color).toBe(probe.style.color);
    });

    it.each([
      ["a colour", "Couleur #3b5bdb", ["#3b5bdb"]],
      ["no colour", "Aucune couleur", []],
    ])("picks %s and closes", (_what, name, args) => {
      const onPick = vi.fn();
      const { onClose } = setup([row("#3b5bdb", onPick)]);
      fireEvent.click(screen.getByRole("button", { name }));
      expect(onPick.mock.calls).toEqual([args]);
      expect(onClose).toHaveBeenCalledTimes(1);
    });
  });
});
