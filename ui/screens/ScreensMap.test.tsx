import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ScreenInfo } from "../core/commands";
import { ScreensMap } from "./ScreensMap";

afterEach(cleanup);

function info(key: string, x: number, y: number, width: number, height: number, name: string, primary = false): ScreenInfo {
  return { key, device: "", name, width, height, x, y, scale: 1, primary };
}

const pct = (el: HTMLElement, prop: "left" | "top" | "width" | "height") => parseFloat(el.style[prop]);

describe("ScreensMap", () => {
  it("renders nothing without screens", () => {
    const { container } = render(<ScreensMap screens={[]} selected={[]} onPick={() => {}} label="Écrans" />);
    expect(container.innerHTML).toBe("");
  });

  it("sizes one 16:9 screen 190 px high and at most 190 × 16 / 9 wide", () => {
    render(<ScreensMap screens={[info("pos:0,0", 0, 0, 1920, 1080, "Écran 1", true)]} selected={[]} onPick={() => {}} label="Écrans" />);
    const map = screen.getByRole("group", { name: "Écrans" });
    expect(map.style.maxHeight).toBe("190px");
    expect(parseFloat(map.style.maxWidth)).toBeCloseTo((190 * 16) / 9, 6);
    expect(map.style.aspectRatio.replace(/\s/g, "")).toBe("1920/1080");
    expect(screen.getAllByRole("button")).toHaveLength(1);
  });

  it("caps a wide map at 480 px and places tiles in per cent of the bounding box, negative x included", () => {
    const screens = [info("pos:0,0", 0, 0, 1920, 1080, "Écran 1", true), info("pos:-1920,0", -1920, 0, 1920, 1080, "Écran 2")];
    render(<ScreensMap screens={screens} selected={["pos:-1920,0"]} onPick={() => {}} label="Écrans" />);
    expect(screen.getByRole("group").style.maxWidth).toBe("480px");
    const [primary, left] = screen.getAllByRole("button");
    expect(pct(left, "left")).toBeCloseTo(0.6, 6);
    expect(pct(primary, "left")).toBeCloseTo(50.6, 6);
    expect(pct(primary, "top")).toBeCloseTo(1.2, 6);
    expect(pct(primary, "width")).toBeCloseTo(48.8, 6);
    expect(pct(primary, "height")).toBeCloseTo(97.6, 6);

    const stacked = [screens[0], info("pos:0,1080", 0, 1080, 1920, 1080, "Écran 2")];
    cleanup();
    render(<ScreensMap screens={stacked} selected={[]} onPick={() => {}} label="Écrans" />);
    expect(parseFloat(screen.getByRole("group").style.maxWidth)).toBeCloseTo((190 * 1920) / 2160, 6);
    expect(pct(screen.getAllByRole("button")[1], "top")).toBeCloseTo(51.2, 6);
  });

  it("marks the chosen, disabled and primary screens and picks by key", () => {
    const onPick = vi.fn();
    const screens = [info("pos:0,0", 0, 0, 1920, 1080, "Écran 1", true), info("pos:1920,0", 1920, 0, 1280, 1024, "Écran 2")];
    render(
      <ScreensMap
        screens={screens}
        selected={["pos:1920,0"]}
        onPick={onPick}
        label="Écrans"
        badge={(s) => (s.primary ? "Principal" : null)}
        disabled={(s) => s.primary}
      />,
    );
    const [first, second] = screen.getAllByRole("button");
    expect(first.title).toBe("Écran 1 — 1920×1080 (principal Windows)");
    expect(first.textContent).toContain("1920×1080 · principal");
    expect(first.querySelector(".smap-badge")?.textContent).toBe("Principal");
    expect((first as HTMLButtonElement).disabled).toBe(true);
    expect(first.querySelector(".smap-tick")).toBeNull();
    expect(second.className).toBe("smap-tile on");
    expect(second.getAttribute("aria-pressed")).toBe("true");
    expect(second.querySelector(".smap-tick")).not.toBeNull();
    expect(second.querySelector(".smap-n")?.textContent).toBe("2");
    expect(second.title).toBe("Écran 2 — 1280×1024");
    fireEvent.click(second);
    expect(onPick).toHaveBeenCalledWith("pos:1920,0");
  });
});
