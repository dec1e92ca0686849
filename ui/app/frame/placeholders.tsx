// What the frame draws in the main area when no feature fills the slot of the
// board or of the simple page's grid (a frame mounted without them, as in
// tests or an embedding page). The application root always fills both.

/** In place of the compartments board. */
export function BoardPlaceholder() {
  return (
    <p className="empty placeholder" data-placeholder="board">
      Aucun tableau de compartiments n'est affiché ici.
    </p>
  );
}

/** In place of the simple page's tile grid. */
export function TilePagePlaceholder() {
  return (
    <p className="empty placeholder" data-placeholder="tiles">
      Aucune grille de tuiles n'est affichée ici.
    </p>
  );
}
