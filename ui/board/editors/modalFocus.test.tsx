import { cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { DialogFrame } from "./DialogFrame";

afterEach(cleanup);

function Board() {
  const [open, setOpen] = useState<"" | "one" | "two">("");
  return (
    <div>
      <button type="button" onClick={() => setOpen("one")}>
        Nouveau
      </button>
      <button type="button">Derrière</button>
      {open !== "" && (
        <DialogFrame title="Nouveau compartiment" onClose={() => setOpen("")}>
          <input aria-label="Nom" />
          <button type="button" disabled>
            Éteint
          </button>
          <button type="button" onClick={() => setOpen("two")}>
            Créer
          </button>
        </DialogFrame>
      )}
    </div>
  );
}

const named = (name: string) => document.querySelector(`[aria-label="${name}"]`) ?? [...document.querySelectorAll("button")].find((b) => b.textContent === name);
const tab = (shift = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Tab", shiftKey: shift });

describe("a modal dialog holds the keyboard", () => {
  it("takes the focus, wraps Tab at both ends, pulls back a focus that left, and gives it back on close", () => {
    render(<Board />);
    const opener = named("Nouveau") as HTMLButtonElement;
    opener.focus();
    fireEvent.click(opener);
    // Its first control, not the close button of its header.
    expect(document.activeElement).toBe(named("Nom"));
    // The header's close button is its first stop, « Créer » its last (the disabled one is skipped).
    (named("Créer") as HTMLElement).focus();
    tab();
    expect(document.activeElement).toBe(named("Fermer"));
    tab(true);
    expect(document.activeElement).toBe(named("Créer"));
    // A focus moved behind the dialog comes back into it.
    (named("Derrière") as HTMLElement).focus();
    expect(document.querySelector('[role="dialog"]')?.contains(document.activeElement)).toBe(true);
    fireEvent.click(named("Fermer") as HTMLElement);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(document.activeElement).toBe(opener);
    // Tab is the page's own again.
    expect(fireEvent.keyDown(opener, { key: "Tab" })).toBe(true);
  });
});
