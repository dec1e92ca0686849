import { afterEach, describe, expect, it } from "vitest";
import { BAD_MENU_ANSWER, popupNativeMenu, type NativeItem } from "./nativeMenu";
import { SHELL_ABSENT } from "./shell";
import { installFakeShell, removeFakeShell } from "./testing/fakeShell";

afterEach(() => removeFakeShell());

const items: NativeItem[] = [
  { type: "text", id: 1, text: "Ouvrir", enabled: true },
  { type: "separator" },
  { type: "check", id: 2, text: "Barre", enabled: false, checked: true, accelerator: "CmdOrCtrl+B" },
];

describe("popupNativeMenu", () => {
  it("sends the items to the menu popup operation unchanged", async () => {
    const fake = installFakeShell({ ops: { "menu.popup": 2 } });
    await popupNativeMenu(items);
    expect(fake.ops).toEqual([{ name: "menu.popup", args: { items } }]);
  });

  it.each([
    ["an item id", 7, 7],
    ["a dismissal", null, null],
  ])("answers %s", async (_what, answer, expected) => {
    installFakeShell({ ops: { "menu.popup": answer } });
    await expect(popupNativeMenu(items)).resolves.toBe(expected);
  });

  it.each([
    ["a text", "3"],
    ["a fraction", 1.5],
    ["an object", { id: 1 }],
  ])("rejects an answer that is %s", async (_what, answer) => {
    installFakeShell({ ops: { "menu.popup": answer } });
    await expect(popupNativeMenu(items)).rejects.toBe(BAD_MENU_ANSWER);
  });

  it("rejects with the shell's plain failure text", async () => {
    installFakeShell({
      ops: {
        "menu.popup": () => {
          throw new Error("Aucune fenêtre");
        },
      },
    });
    await expect(popupNativeMenu(items)).rejects.toBe("Aucune fenêtre");
  });

  it("rejects without a shell", async () => {
    await expect(popupNativeMenu(items)).rejects.toBe(SHELL_ABSENT);
  });
});
