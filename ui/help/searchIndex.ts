// The settings the search field of the settings window finds, in the order
// its results list them, each with the page it opens.

import type { SettingsSearchEntry } from "../core/settingsSlots";

const entry = (tab: string, label: string, words: string): SettingsSearchEntry => ({ tab, label, words });

export const settingsSearchIndex: readonly SettingsSearchEntry[] = [
  entry("theme", "Palette de couleurs", "thème palette nuit minuit océan forêt aubergine sable clair"),
  entry("theme", "Ambiance (sobre, verre, cristal)", "ambiance verre cristal transparence flou"),
  entry("theme", "Couleur d'accent", "accent couleur principale"),
  entry("fond", "Image de fond / fond d'écran", "fond image fond d'écran windows dégradé flou assombrir"),
  entry("tuiles", "Taille des tuiles et des icônes", "tuile taille largeur icône"),
  entry("tuiles", "Arrondi et espacement", "arrondi espacement coins"),
  entry("tuiles", "Afficher les noms", "noms libellés texte sous icône"),
  entry("tuiles", "Teinte des icônes et pipette", "teinte icônes couleur pipette monochrome"),
  entry("texte", "Police et taille du texte", "police taille texte lisibilité"),
  entry("texte", "Barre latérale (complète, compacte, masquée)", "barre latérale compacte masquée"),
  entry("texte", "Animations", "animations mouvement réduire"),
  entry("ecrans", "Écran où Ombrelune s'affiche", "écran moniteur choisir identifier deux écrans"),
  entry("ecrans", "Afficher Ombrelune sur plusieurs écrans", "plusieurs écrans fenêtre supplémentaire"),
  entry("zones", "Mode bureau (Ombrelune remplace le bureau)", "mode bureau plein écran fond"),
  entry("zones", "Mode bureau transparent par écran", "transparent voir vrai bureau clic traverse"),
  entry("zones", "Créer une zone du bureau", "zone photos applications documents créer"),
  entry("zones", "Ranger les icônes / annuler le rangement", "ranger icônes rangement annuler automatique"),
  entry("zones", "Réduire une zone pour masquer ses icônes", "réduire masquer cacher icônes zone fond d'écran masque"),
  entry("zones", "Couleurs identiques au bureau Windows", "couleur teinte profil écran calibré masque fond"),
  entry("rappels", "Rappels d'agenda : activer et délai", "rappel notification agenda délai minutes"),
  entry("rappels", "Façon de prévenir (notification ou fenêtre)", "notification fenêtre milieu écran prévenir"),
  entry("rappels", "Notification de test", "test notification essayer"),
  entry("raccourcis", "Raccourci pour afficher / masquer Ombrelune", "raccourci clavier afficher masquer touche"),
  entry("raccourcis", "Raccourci du mode bureau", "raccourci mode bureau ctrl alt d"),
  entry("raccourcis", "Touche Échap", "échap escape masque vide recherche"),
  entry("widgets", "Widgets (horloge, agenda, notes, tâches)", "widgets horloge agenda notes tâches page simple"),
  entry("apropos", "Version, licence et mises à jour", "version licence mise à jour mettre à jour a propos installer"),
  entry("profils", "Modèles d'apparence", "profil modele enregistrer apparence look"),
  entry("profils", "Tout réinitialiser", "réinitialiser remettre défaut tout"),
];
