import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import type { DataDocument, Panel } from "../../core/types";
import { accentSwatches } from "../../styles/palettes";
import { backgroundMenu, containingFolder, hotkeyHint, mergeTargets, panelMenu, tileMenu } from "./items";
import { isSwatchRow, isSubmenu, type MenuSwatchRow, type MenuSubmenu } from "./model";
import { action, has, makeDeps, outline, P, screen, T } from "./testing";

afterEach(() => {
  removeFakeShell();
  vi.unstubAllGlobals();
});

/** Lets promises started by a click settle. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("tile menu", () => {
  it("lists its entries in order", () => {
    const tile = T("a", { fav: true });
    expect(outline(tileMenu(tile, makeDeps({ tiles: [tile] })))).toEqual([
      "Ouvrir",
      "Retirer des favoris",
      "Modifier…",
      "Ouvrir le dossier contenant",
      "Copier le chemin",
      "—",
      "Supprimer",
    ]);
  });

  it.each([
    ["https://exemple.fr/page", null],
    ["HTTP://exemple.fr/a/b", null],
    ["notepad.exe", null],
    ["C:\\x\\a.txt", "C:\\x"],
    ["C:/x/a.txt", "C:/x"],
    ["C:\\x/y\\a.txt", "C:\\x/y"],
    ["/home/moi/notes.txt", "/home/moi"],
    ["/notes.txt", null],
    ["D:\\Jeux\\", "D:\\Jeux"],
    ["ftp://serveur/fichier", "ftp://serveur"],
  ])("target %j: containing folder %j", (target, folder) => {
    expect(containingFolder(target)).toBe(folder);
    const entries = tileMenu(T("a", { target }), makeDeps());
    expect(has(entries, "Ouvrir le dossier contenant")).toBe(folder !== null);
  });

  it("opens the containing folder with launch and ignores its failure", async () => {
    const fake = installFakeShell({
      commands: {
        launch: () => {
          throw "Dossier introuvable";
        },
      },
    });
    const alert = vi.fn();
    vi.stubGlobal("alert", alert);
    action(tileMenu(T("a", { target: "C:\\x\\a.txt" }), makeDeps()), "Ouvrir le dossier contenant").onClick();
    await settle();
    expect(fake.calls("launch").map((c) => c.args)).toEqual([{ target: "C:\\x" }]);
    expect(alert).not.toHaveBeenCalled();
  });

  it.each([
    ["a favourite", true, "Retirer des favoris", false],
    ["another tile", undefined, "Ajouter aux favoris", true],
  ])("inverts the favourite mark of %s", (_what, fav, label, next) => {
    const deps = makeDeps();
    action(tileMenu(T("a", { fav }), deps), label).onClick();
    expect(deps.tiles.patchTile).toHaveBeenCalledWith("a", { fav: next });
  });

  it("opens, removes without asking, and edits through the editor when there is one", () => {
    const editTile = vi.fn();
    const deps = makeDeps({ actions: { editTile } });
    const tile = T("a");
    const entries = tileMenu(tile, deps);
    action(entries, "Ouvrir").onClick();
    action(entries, "Supprimer").onClick();
    action(entries, "Modifier…").onClick();
    expect(deps.tiles.launchTile).toHaveBeenCalledWith(tile);
    expect(deps.tiles.removeTile).toHaveBeenCalledWith("a");
    expect(editTile).toHaveBeenCalledWith(tile);
    expect(action(entries, "Supprimer").danger).toBe(true);
  });

  it("draws the edit entry disabled without an editor", () => {
    expect(action(tileMenu(T("a"), makeDeps()), "Modifier…").disabled).toBe(true);
  });

  it.each([
    ["resolves", () => Promise.resolve()],
    ["rejects", () => Promise.reject(new Error("refusé"))],
  ])("copies the target to the clipboard when writing %s", async (_what, writeText) => {
    const spy = vi.fn(writeText);
    vi.stubGlobal("navigator", { clipboard: { writeText: spy } });
    action(tileMenu(T("a", { target: "C:\\x\\a.txt" }), makeDeps()), "Copier le chemin").onClick();
    await settle();
    expect(spy).toHaveBeenCalledWith("C:\\x\\a.txt");
  });

  it("copies nothing, and does not throw, without a clipboard", () => {
    vi.stubGlobal("navigator", {});
    expect(() => action(tileMenu(T("a"), makeDeps()), "Copier le chemin").onClick()).not.toThrow();
  });
});

describe("compartment menu", () => {
  it("lists its entries in order for a lone notes compartment", () => {
    const c = P("c");
    expect(outline(panelMenu(c, makeDeps({ panels: [c] })))).toEqual([
      "Modifier le compartiment…",
      "Réduire à son titre",
      "[Couleur]",
      "—",
      "Envoyer derrière les autres",
      "Verrouiller",
      "—",
      "+  Nouveau compartiment…",
      "Bandeau du haut",
      "Transparent sur cet écran",
      "Personnaliser…",
      "—",
      "Supprimer le compartiment",
    ]);
  });

  it("offers the first eight other compartments as merge targets, in array order, by name", () => {
    const c = P("c", { tab: "g", tabOn: true });
    const others: Panel[] = [
      P("p1", { title: "Travail" }),
      P("mate", { tab: "g", tabOn: false }),
      P("p2", { title: "", kind: "clock" }),
      P("hidden", { tab: "h", tabOn: false }),
      P("p3", { title: "", kind: "mystère" }),
      P("p4", { title: "", kind: "zone" }),
      P("shown", { tab: "h", tabOn: true, title: "Onglet" }),
      P("p6"),
      P("p7"),
      P("p8"),
      P("p9"),
      P("p10"),
    ];
    const panels = [others[0], c, ...others.slice(1)];
    const deps = makeDeps({ panels });
    const merges = outline(panelMenu(c, deps)).filter((l) => l.startsWith("Fusionner"));
    expect(merges).toEqual([
      "Fusionner dans « Travail »",
      "Fusionner dans « Horloge »",
      "Fusionner dans « Compartiment »",
      "Fusionner dans « Zone »",
      "Fusionner dans « Onglet »",
      "Fusionner dans « p6 »",
      "Fusionner dans « p7 »",
      "Fusionner dans « p8 »",
    ]);
    action(panelMenu(c, deps), "Fusionner dans « Horloge »").onClick();
    expect(deps.board.mergePanels).toHaveBeenCalledWith("c", "p2");
  });

  it("has no merge part, separator included, when it is alone", () => {
    const c = P("c");
    expect(mergeTargets(c, [c])).toEqual([]);
    const list = outline(panelMenu(c, makeDeps({ panels: [c] })));
    expect(list.filter((l) => l === "—")).toHaveLength(3);
  });

  it.each([
    ["a group it shows", { kind: "tiles", source: "Travail" }, true],
    ["a group it owns", { kind: "tiles", source: "Mes outils", own: true }, true],
    ["every tile", { kind: "tiles", source: "Tout" }, false],
    ["the favourites", { kind: "tiles", source: "★ Favoris" }, false],
    ["no source", { kind: "tiles", source: "" }, false],
    ["a notes compartment", { kind: "notes", source: "Travail" }, false],
  ])("offers to add a tile to %s: %s", (_what, fields, offered) => {
    const addToPanel = vi.fn();
    const c = P("c", fields);
    const entries = panelMenu(c, makeDeps({ panels: [c], actions: { addToPanel } }));
    expect(has(entries, "Ajouter une tuile…")).toBe(offered);
    if (offered) {
      action(entries, "Ajouter une tuile…").onClick();
      expect(addToPanel).toHaveBeenCalledWith(c);
    }
  });

  it.each([
    ["free", {}, {}, true, false],
    ["locked", { locked: true }, {}, true, true],
    ["under the layout lock", {}, { lockAll: true }, true, true],
    ["without the delete operation", {}, {}, false, true],
  ])("deleting a compartment that is %s: disabled %s", (_what, fields, doc, withDelete, disabled) => {
    const deletePanel = vi.fn();
    const c = P("c", fields);
    const entry = action(
      panelMenu(c, makeDeps({ panels: [c], doc, actions: withDelete ? { deletePanel } : {} })),
      "Supprimer le compartiment",
    );
    expect(entry.disabled === true).toBe(disabled);
    expect(entry.danger).toBe(true);
    if (!disabled) {
      entry.onClick();
      expect(deletePanel).toHaveBeenCalledWith("c");
    }
  });

  it.each([
    ["collapsed", { collapsed: true }, "Dérouler", { collapsed: false }],
    ["open", {}, "Réduire à son titre", { collapsed: true }],
    ["locked", { locked: true }, "Déverrouiller", { locked: false }],
    ["unlocked", {}, "Verrouiller", { locked: true }],
  ])("inverts a %s compartment", (_what, fields, label, patch) => {
    const c = P("c", fields);
    const deps = makeDeps({ panels: [c] });
    action(panelMenu(c, deps), label).onClick();
    expect(deps.board.patchPanel).toHaveBeenCalledWith("c", patch);
  });

  it("offers the ten accents with the compartment's colour, and writes the pick or no colour", () => {
    const c = P("c", { color: "#D6336C" });
    const deps = makeDeps({ panels: [c] });
    const row = panelMenu(c, deps).find(isSwatchRow) as MenuSwatchRow;
    expect(row.label).toBe("Couleur");
    expect(row.swatches).toEqual(accentSwatches);
    expect(row.current).toBe("#D6336C");
    row.onPick("#37b24d");
    row.onPick();
    expect(vi.mocked(deps.board.patchPanel).mock.calls).toEqual([
      ["c", { color: "#37b24d" }],
      ["c", { color: undefined }],
    ]);
  });

  it("takes a tab out of its group, and only a tab", () => {
    const tab = P("c", { tab: "g", tabOn: true });
    const deps = makeDeps({ panels: [tab, P("d", { tab: "g" })] });
    action(panelMenu(tab, deps), "Sortir cet onglet du groupe").onClick();
    expect(deps.board.detachTab).toHaveBeenCalledWith("c");
    expect(has(panelMenu(P("e"), deps), "Sortir cet onglet du groupe")).toBe(false);
  });

  it("sends to the back", () => {
    const c = P("c");
    const deps = makeDeps({ panels: [c] });
    action(panelMenu(c, deps), "Envoyer derrière les autres").onClick();
    expect(deps.board.sendToBack).toHaveBeenCalledWith("c");
  });

  it("sends to every other screen of per-screen mode, without a cell", () => {
    const c = P("c");
    const deps = makeDeps({
      panels: [c],
      doc: { desktopMode: true, extra: ["1920,0", "3840,0"] },
      board: { screens: [screen("0,0", "Écran 1", true), screen("1920,0", "Écran 2"), screen("3840,0", "Écran 3")] },
    });
    const entries = panelMenu(c, deps);
    expect(outline(entries).filter((l) => l.startsWith("Envoyer vers"))).toEqual(["Envoyer vers Écran 2", "Envoyer vers Écran 3"]);
    action(entries, "Envoyer vers Écran 3").onClick();
    expect(vi.mocked(deps.board.movePanelToScreen).mock.calls).toEqual([["c", "3840,0"]]);
  });

  it("offers no screen outside per-screen mode", () => {
    const c = P("c");
    const deps = makeDeps({ panels: [c], board: { screens: [screen("0,0", "Écran 1", true), screen("1920,0", "Écran 2")] } });
    expect(outline(panelMenu(c, deps)).some((l) => l.startsWith("Envoyer vers"))).toBe(false);
  });

  describe("a zone", () => {
    it("arranges its icons, and shows the failure's message", async () => {
      const alert = vi.fn();
      vi.stubGlobal("alert", alert);
      const zone = P("z", { kind: "zone" });
      const arrangeZone = vi.fn(() => Promise.reject("Icônes du bureau introuvables"));
      const deps = makeDeps({ panels: [zone], actions: { arrangeZone } });
      action(panelMenu(zone, deps), "Ranger les icônes de cette zone").onClick();
      await settle();
      expect(arrangeZone).toHaveBeenCalledWith(zone);
      expect(alert).toHaveBeenCalledWith("Icônes du bureau introuvables");
    });

    it("draws the arrangement disabled while zones cannot be arranged, and offers it for zones only", () => {
      const zone = P("z", { kind: "zone" });
      expect(action(panelMenu(zone, makeDeps({ panels: [zone] })), "Ranger les icônes de cette zone").disabled).toBe(true);
      const arrangeZone = vi.fn(async () => {});
      expect(has(panelMenu(P("c"), makeDeps({ actions: { arrangeZone } })), "Ranger les icônes de cette zone")).toBe(false);
    });

    it.each([
      ["a zone", "zone", [["zones"]]],
      ["another compartment", "notes", [[]]],
    ])("customising %s opens the right settings page", (_what, kind, calls) => {
      const c = P("c", { kind });
      const deps = makeDeps({ panels: [c] });
      action(panelMenu(c, deps), "Personnaliser…").onClick();
      expect(vi.mocked(deps.root.openSettings).mock.calls).toEqual(calls);
    });
  });

  it.each([
    ["a transparent page showing its bar", { transparent: true, topOnDemand: true }, { hideTop: true }, true],
    ["a transparent page without its bar", { transparent: true, topOnDemand: false }, {}, false],
    ["an opaque page with the bar hidden", {}, { hideTop: true }, false],
    ["an opaque page", { topOnDemand: true }, {}, true],
  ])("checks the top bar on %s", (_what, frame, doc, checked) => {
    const c = P("c");
    const deps = makeDeps({ panels: [c], frame, doc });
    const entry = action(panelMenu(c, deps), "Bandeau du haut");
    expect(entry.checked).toBe(checked);
    expect([entry.hint, entry.accel]).toEqual(["Ctrl+J", "CmdOrCtrl+J"]);
    entry.onClick();
    expect(deps.frame.toggleTopBar).toHaveBeenCalled();
  });

  it.each([true, false])("checks the transparent screen when the page is transparent: %s", (transparent) => {
    const c = P("c");
    const deps = makeDeps({ panels: [c], frame: { transparent } });
    const entry = action(panelMenu(c, deps), "Transparent sur cet écran");
    expect(entry.checked).toBe(transparent);
    entry.onClick();
    expect(deps.frame.toggleVeil).toHaveBeenCalled();
  });

  it("opens the compartment editor on it, and for a new one", () => {
    const editPanel = vi.fn();
    const newPanel = vi.fn();
    const c = P("c");
    const entries = panelMenu(c, makeDeps({ panels: [c], actions: { editPanel, newPanel } }));
    action(entries, "Modifier le compartiment…").onClick();
    action(entries, "+  Nouveau compartiment…").onClick();
    expect(editPanel).toHaveBeenCalledWith(c);
    expect(newPanel).toHaveBeenCalledTimes(1);
    const bare = panelMenu(c, makeDeps({ panels: [c] }));
    expect([action(bare, "Modifier le compartiment…").disabled, action(bare, "+  Nouveau compartiment…").disabled]).toEqual([true, true]);
  });
});

describe("background menu", () => {
  const twoLayouts = {
    layouts: [
      { id: "L1", name: "Principale", panels: [] },
      { id: "L2", name: "Soir", panels: [] },
    ],
    activeLayout: "L2",
  };

  it("lists the board's entries in order", () => {
    expect(outline(backgroundMenu(makeDeps()))).toEqual([
      "+  Nouveau compartiment…",
      "Appliquer un modèle…",
      "Dispositions : Principale > (Disposition de cet écran | Principale | — | Nouvelle disposition vide… | Copier cette disposition (écran indépendant)…)",
      "—",
      "Organiser les compartiments",
      "Verrouiller la disposition",
      "Annuler",
      "Rétablir",
      "—",
      "Affichage > (Page simple (sans compartiments) | Barre latérale | Barre du haut | Petit bouton d'angle)",
      "Mode bureau",
      "Transparent sur cet écran",
      "Voir le vrai bureau (masque Ombrelune)",
      "—",
      "Personnaliser…",
    ]);
  });

  it("lists the simple page's entries in order", () => {
    const deps = makeDeps({ doc: { boardOn: false } });
    const entries = backgroundMenu(deps);
    expect(outline(entries)).toEqual([
      "Nouveau lien…",
      "Passer en compartiments",
      "—",
      "Affichage > (Barre latérale | Barre du haut | Petit bouton d'angle)",
      "Mode bureau",
      "Transparent sur cet écran",
      "Voir le vrai bureau (masque Ombrelune)",
      "—",
      "Personnaliser…",
    ]);
    action(entries, "Nouveau lien…").onClick();
    action(entries, "Passer en compartiments").onClick();
    expect(deps.tiles.promptNewLink).toHaveBeenCalledTimes(1);
    expect(deps.board.toggleBoard).toHaveBeenCalledTimes(1);
  });

  describe("layouts submenu", () => {
    const submenuOf = (deps: ReturnType<typeof makeDeps>) => backgroundMenu(deps).find(isSubmenu) as MenuSubmenu;

    it("offers deleting layouts only with at least two", () => {
      expect(has(submenuOf(makeDeps()).submenu, "Supprimer des dispositions…")).toBe(false);
      const openDeleteLayouts = vi.fn();
      const sub = submenuOf(makeDeps({ doc: twoLayouts, actions: { openDeleteLayouts } })).submenu;
      action(sub, "Supprimer des dispositions…").onClick();
      expect(openDeleteLayouts).toHaveBeenCalled();
    });

    it("checks the current layout and chooses another", () => {
      const chooseLayout = vi.fn();
      const sub = submenuOf(makeDeps({ doc: twoLayouts, actions: { chooseLayout } })).submenu;
      expect([action(sub, "Principale").checked, action(sub, "Soir").checked]).toEqual([false, true]);
      action(sub, "Principale").onClick();
      expect(chooseLayout).toHaveBeenCalledWith("L1");
      expect(action(sub, "Disposition de cet écran").disabled).toBe(true);
    });

    it("draws the layout operations disabled until they exist", () => {
      const sub = submenuOf(makeDeps({ doc: twoLayouts })).submenu;
      for (const label of ["Principale", "Soir", "Nouvelle disposition vide…", "Copier cette disposition (écran indépendant)…", "Supprimer des dispositions…"]) {
        expect(action(sub, label).disabled).toBe(true);
      }
    });

    it("adds an empty layout or a copy", () => {
      const addLayout = vi.fn();
      const sub = submenuOf(makeDeps({ actions: { addLayout } })).submenu;
      action(sub, "Nouvelle disposition vide…").onClick();
      action(sub, "Copier cette disposition (écran indépendant)…").onClick();
      expect(addLayout.mock.calls).toEqual([[false], [true]]);
    });

    it.each([
      ["outside per-screen mode", {}, [screen("0,0", "Écran 1", true)], "Dispositions : Soir", "Disposition de Écran 1"],
      [
        "in per-screen mode",
        { desktopMode: true, extra: ["1920,0"], screenLayout: { "0,0": "L1" } },
        [screen("0,0", "Écran 1", true)],
        "Dispositions de Écran 1 : Principale",
        "Disposition de Écran 1",
      ],
      [
        "in per-screen mode on an unknown screen",
        { desktopMode: true, extra: ["1920,0"] },
        [],
        "Dispositions de cet écran : Soir",
        "Disposition de cet écran",
      ],
    ])("is labelled %s", (_what, doc, screens, label, title) => {
      const sub = submenuOf(makeDeps({ doc: { ...twoLayouts, ...doc }, board: { screens } }));
      expect(sub.label).toBe(label);
      expect(sub.submenu[0]).toMatchObject({ label: title, disabled: true });
    });

    it("has an empty layout name when there is no layout", () => {
      expect(submenuOf(makeDeps({ doc: { layouts: [], activeLayout: "" } })).label).toBe("Dispositions : ");
    });
  });

  it.each([
    [false, "Organiser les compartiments", true],
    [true, "Terminer l'organisation", false],
  ])("organising mode %s: %s turns it to %s", (editing, label, next) => {
    const deps = makeDeps({ board: { editing } });
    action(backgroundMenu(deps), label).onClick();
    expect(deps.board.setEditing).toHaveBeenCalledWith(next);
  });

  it.each([
    [false, false, true, true],
    [true, false, false, true],
    [false, true, true, false],
  ])("can undo %s, can redo %s: undo disabled %s, redo disabled %s", (canUndo, canRedo, undoOff, redoOff) => {
    const deps = makeDeps({ board: { canUndo: () => canUndo, canRedo: () => canRedo } });
    const entries = backgroundMenu(deps);
    const undo = action(entries, "Annuler");
    const redo = action(entries, "Rétablir");
    expect([undo.disabled, redo.disabled]).toEqual([undoOff, redoOff]);
    expect([undo.hint, undo.accel, redo.hint, redo.accel]).toEqual(["Ctrl+Z", "CmdOrCtrl+Z", "Ctrl+Y", "CmdOrCtrl+Y"]);
    undo.onClick();
    redo.onClick();
    expect([deps.board.undoPanels, deps.board.redoPanels].map((f) => vi.mocked(f).mock.calls.length)).toEqual([1, 1]);
  });

  /** Runs the document update an entry hands to setData. */
  function applied(deps: ReturnType<typeof makeDeps>, label: string): DataDocument {
    action(backgroundMenu(deps), label).onClick();
    const update = vi.mocked(deps.root.setData).mock.calls[0][0] as (d: DataDocument) => DataDocument;
    return update(deps.root.data);
  }

  it.each([
    [undefined, false, true],
    [true, true, false],
  ])("the layout lock %s is checked %s and inverts to %s", (lockAll, checked, next) => {
    const deps = makeDeps({ doc: { lockAll } });
    expect(action(backgroundMenu(deps), "Verrouiller la disposition").checked).toBe(checked);
    const doc = applied(deps, "Verrouiller la disposition");
    expect(doc.lockAll).toBe(next);
    expect(doc.tiles).toBe(deps.root.data.tiles);
  });

  it.each([
    [undefined, true, true],
    [true, false, false],
  ])("the corner button with hideCorner %s is checked %s; the entry sets hideCorner %s", (hideCorner, checked, next) => {
    const deps = makeDeps({ doc: { hideCorner } });
    expect(action(backgroundMenu(deps), "Petit bouton d'angle").checked).toBe(checked);
    expect(applied(deps, "Petit bouton d'angle").hideCorner).toBe(next);
  });

  it.each([
    ["sidebar shown", { sidebarHidden: false }, {}, "Barre latérale", true],
    ["sidebar hidden", { sidebarHidden: true }, {}, "Barre latérale", false],
    ["top bar hidden", {}, { hideTop: true }, "Barre du haut", false],
    ["desktop mode on", {}, { desktopMode: true }, "Mode bureau", true],
    ["desktop mode off", {}, {}, "Mode bureau", false],
    ["transparent page", { transparent: true }, {}, "Transparent sur cet écran", true],
  ])("%s: %s checked %s", (_what, frame, doc, label, checked) => {
    expect(action(backgroundMenu(makeDeps({ frame, doc })), label).checked).toBe(checked);
  });

  it("runs the frame's toggles", () => {
    const deps = makeDeps();
    const entries = backgroundMenu(deps);
    for (const label of ["Barre latérale", "Barre du haut", "Mode bureau", "Transparent sur cet écran", "Page simple (sans compartiments)"]) {
      action(entries, label).onClick();
    }
    const f = deps.frame;
    expect([f.toggleSidebar, f.toggleTopBar, f.toggleDesktopMode, f.toggleVeil, deps.board.toggleBoard].map((s) => vi.mocked(s).mock.calls.length)).toEqual([1, 1, 1, 1, 1]);
    action(entries, "Personnaliser…").onClick();
    expect(vi.mocked(deps.root.openSettings).mock.calls).toEqual([[]]);
  });

  it.each([
    [undefined, "Ctrl+Maj+Espace", "Ctrl+Shift+Space"],
    ["", "Ctrl+Maj+Espace", "Ctrl+Shift+Space"],
    ["Alt+Space", "Alt+Espace", "Alt+Space"],
    ["Shift+Ctrl+Shift+Space+Space", "Maj+Ctrl+Shift+Espace+Space", "Shift+Ctrl+Shift+Space+Space"],
  ])("with the hotkey %j the real-desktop entry reads %s", (hotkey, hint, accel) => {
    const entry = action(backgroundMenu(makeDeps({ doc: { hotkey } })), "Voir le vrai bureau (masque Ombrelune)");
    expect([entry.hint, entry.accel]).toEqual([hint, accel]);
  });

  it("hides the board through the host and ignores a refusal", async () => {
    const fake = installFakeShell({
      commands: {
        hide_nusk: () => {
          throw "Commande non disponible : hide_nusk";
        },
      },
    });
    const alert = vi.fn();
    vi.stubGlobal("alert", alert);
    action(backgroundMenu(makeDeps()), "Voir le vrai bureau (masque Ombrelune)").onClick();
    await settle();
    expect(fake.calls("hide_nusk").map((c) => c.args)).toEqual([{}]);
    expect(alert).not.toHaveBeenCalled();
  });

  it("hides the board with the desktop-mode operation when there is one", () => {
    const fake = installFakeShell();
    const hideBoard = vi.fn();
    action(backgroundMenu(makeDeps({ actions: { hideBoard } })), "Voir le vrai bureau (masque Ombrelune)").onClick();
    expect(hideBoard).toHaveBeenCalled();
    expect(fake.invokes).toEqual([]);
  });

  it("opens the template picker and the compartment editor", () => {
    const openTemplates = vi.fn();
    const newPanel = vi.fn();
    const entries = backgroundMenu(makeDeps({ actions: { openTemplates, newPanel } }));
    action(entries, "Appliquer un modèle…").onClick();
    action(entries, "+  Nouveau compartiment…").onClick();
    expect([openTemplates.mock.calls.length, newPanel.mock.calls.length]).toEqual([1, 1]);
  });

  it("hotkeyHint rewrites only the first Shift and Space", () => {
    expect(hotkeyHint("Shift+Space Shift Space")).toBe("Maj+Espace Shift Space");
  });
});
