import { useState } from "react";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Folder } from "lucide-react";
import { contrastText } from "../../styles/color";
import { accentSwatches } from "../../styles/palettes";
import { ColorPicker } from "./ColorPicker";
import { DialogFrame } from "./DialogFrame";
import { capUnits, iconPalette } from "./iconPalette";
import { IconPicker } from "./IconPicker";
import { Switch } from "./Switch";

afterEach(cleanup);

describe("DialogFrame", () => {
  it.each([
    [false, 1],
    [true, 0],
  ])("keep %s: a click on the overlay closes it %i time(s); a click in the box never does", (keep, closes) => {
    const onClose = vi.fn();
    const { container } = render(
      <DialogFrame title="Titre" onClose={onClose} keep={keep}>
        <p>contenu</p>
      </DialogFrame>,
    );
    fireEvent.click(screen.getByText("contenu"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(container.querySelector(".overlay.center")!);
    expect(onClose).toHaveBeenCalledTimes(closes);
    fireEvent.click(screen.getByRole("button", { name: "Fermer" }));
    expect(onClose).toHaveBeenCalledTimes(closes + 1);
  });

  it("draws the title as a heading, the icon box when given, and the wide box when asked", () => {
    const { container, rerender } = render(<DialogFrame title="Un titre" onClose={() => {}} icon={Folder} wide />);
    expect(screen.getByRole("heading", { name: "Un titre" })).toBeTruthy();
    expect(container.querySelector(".dialog.wide .dicon svg")).not.toBeNull();
    expect(container.querySelector(".s-close")?.getAttribute("aria-label")).toBe("Fermer");
    rerender(<DialogFrame title="Un titre" onClose={() => {}} />);
    expect(container.querySelector(".dialog")?.classList.contains("wide")).toBe(false);
    expect(container.querySelector(".dicon")).toBeNull();
  });
});

describe("iconPalette", () => {
  it("holds the 26 emojis, three of them with the emoji variation selector", () => {
    expect(iconPalette).toHaveLength(26);
    expect(iconPalette[0]).toBe("\u2B50");
    expect(iconPalette.filter((e) => e.endsWith("\uFE0F"))).toEqual(["🛠\uFE0F", "☁\uFE0F", "❤\uFE0F"]);
    expect(new Set(iconPalette).size).toBe(26);
  });

  it.each([
    ["", ""],
    ["ab", "ab"],
    ["abcdef", "abcd"],
    ["😀😀😀", "😀😀"],
    ["a😀😀", "a😀"],
    ["abc😀", "abc"],
  ])("capUnits(%j, 4) = %j", (text, capped) => {
    expect(capUnits(text, 4)).toBe(capped);
  });
});

describe("IconPicker", () => {
  const input = () => screen.getByPlaceholderText("autre…") as HTMLInputElement;
  const auto = () => screen.getByRole("button", { name: "Icône automatique" });

  it.each([
    [undefined, true, null, ""],
    ["", true, null, ""],
    ["📁", false, "📁", ""],
    ["☁\uFE0F", false, "☁\uFE0F", ""],
    ["🦊", false, null, "🦊"],
    ["AB", false, null, "AB"],
  ])("value %j: automatic pressed %s, palette button on %j, free text %j", (value, autoOn, palette, free) => {
    const { container } = render(<IconPicker value={value} onPick={() => {}} />);
    expect(auto().getAttribute("aria-pressed")).toBe(String(autoOn));
    expect(auto().getAttribute("title")).toBe("Icône automatique");
    const on = [...container.querySelectorAll(".emojis > button.on")].map((b) => b.textContent);
    expect(on).toEqual(autoOn ? [""] : palette === null ? [] : [palette]);
    expect(input().value).toBe(free);
  });

  it("picks a palette emoji, nothing for automatic, the typed text capped at 4 units, nothing when emptied", () => {
    const onPick = vi.fn();
    render(<IconPicker value="🦊" onPick={onPick} />);
    fireEvent.click(screen.getByRole("button", { name: "🎮" }));
    fireEvent.click(auto());
    fireEvent.change(input(), { target: { value: "😀😀😀" } });
    fireEvent.change(input(), { target: { value: "" } });
    expect(onPick.mock.calls).toEqual([["🎮"], [undefined], ["😀😀"], [undefined]]);
    expect(input().maxLength).toBe(4);
  });

  it("a typed palette emoji shows as that emoji's button, not in the text field", () => {
    function Host() {
      const [v, setV] = useState<string | undefined>(undefined);
      return <IconPicker value={v} onPick={setV} />;
    }
    const { container } = render(<Host />);
    fireEvent.change(input(), { target: { value: "🚀" } });
    expect(input().value).toBe("");
    expect(container.querySelector(".emojis > button.on")?.textContent).toBe("🚀");
  });
});

describe("ColorPicker", () => {
  const swatch = (hex: string) => screen.getByRole("button", { name: "Couleur " + hex });

  it("offers automatic, the ten swatches in order, and another colour", () => {
    const { container } = render(<ColorPicker onPick={() => {}} />);
    const names = [...container.querySelectorAll(".s-sw")].map((b) => b.getAttribute("aria-label") ?? b.getAttribute("title"));
    expect(names).toEqual(["Couleur automatique", ...accentSwatches.map((h) => "Couleur " + h), "Autre couleur"]);
    expect(container.querySelector(".s-sw.auto")?.getAttribute("aria-pressed")).toBe("true");
    const first = swatch(accentSwatches[0]);
    expect(first.style.getPropertyValue("--ring")).toBe(accentSwatches[0]);
  });

  it.each([
    [accentSwatches[2], accentSwatches[2]],
    [accentSwatches[2].toUpperCase(), accentSwatches[2]],
    ["#123456", null],
  ])("value %s presses %j and marks it in its contrast colour", (value, pressed) => {
    const { container } = render(<ColorPicker value={value} onPick={() => {}} />);
    const on = [...container.querySelectorAll('.s-sw[aria-pressed="true"]')];
    expect(on.map((b) => b.getAttribute("aria-label"))).toEqual(pressed === null ? [] : ["Couleur " + pressed]);
    if (pressed !== null) {
      expect(on[0].querySelector("svg")?.getAttribute("stroke")).toBe(contrastText(pressed));
    }
    expect(container.querySelectorAll(".s-sw svg.lucide-check")).toHaveLength(pressed === null ? 0 : 1);
  });

  it.each([
    [undefined, "#3b5bdb"],
    ["#A1B2C3", "#a1b2c3"],
    ["rouge", "#3b5bdb"],
  ])("the native input starts from %j as %s", (value, shown) => {
    render(<ColorPicker value={value} onPick={() => {}} />);
    expect((screen.getByLabelText("Autre couleur") as HTMLInputElement).value).toBe(shown);
  });

  it("picks a swatch, nothing for automatic, and the native input's colour", () => {
    const onPick = vi.fn();
    render(<ColorPicker value="#123456" onPick={onPick} />);
    fireEvent.click(swatch(accentSwatches[4]));
    fireEvent.click(screen.getByRole("button", { name: "Couleur automatique" }));
    fireEvent.change(screen.getByLabelText("Autre couleur"), { target: { value: "#00ff88" } });
    expect(onPick.mock.calls).toEqual([[accentSwatches[4]], [undefined], ["#00ff88"]]);
  });
});

describe("Switch", () => {
  it.each([true, false])("checked %s reports the opposite state on a click", (checked) => {
    const onChange = vi.fn();
    render(<Switch label="Afficher les secondes" checked={checked} onChange={onChange} />);
    const sw = screen.getByRole("switch", { name: "Afficher les secondes" });
    expect(sw.getAttribute("aria-checked")).toBe(String(checked));
    expect(sw.querySelector(".s-track")).not.toBeNull();
    fireEvent.click(sw);
    expect(onChange).toHaveBeenCalledWith(!checked);
  });
});
