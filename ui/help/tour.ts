// The four steps of the welcome tour.

import { BookOpen, LayoutDashboard, LifeBuoy, Lightbulb, type LucideIcon } from "lucide-react";

export interface TourStep {
  icon: LucideIcon;
  title: string;
  text: string;
}

export const tourSteps: readonly TourStep[] = [
  {
    icon: BookOpen,
    title: "Bienvenue dans Ombrelune",
    text: "Un deuxième bureau : des tuiles (tes applications) rangées dans des compartiments que tu places librement. Cette visite dure une minute.",
  },
  {
    icon: LayoutDashboard,
    title: "Tuiles et compartiments",
    text: "Glisse une application, un fichier ou un lien sur Ombrelune pour créer une tuile. Un compartiment est la boîte qui les range : attrape son en-tête pour le déplacer, tire son coin pour l'agrandir.",
  },
  {
    icon: Lightbulb,
    title: "Le clic droit pour tout",
    text: "Clic droit sur le fond, sur un compartiment ou sur une tuile : nouveau compartiment, couleur, verrouillage, envoi sur l'autre écran, personnalisation…",
  },
  {
    icon: LifeBuoy,
    title: "Tu n'es jamais perdu",
    text: "Le mode d'emploi, la recherche de réglages et le dépannage sont dans cette fenêtre. Si tout est caché, l'icône de Ombrelune dans la zone de notification te ramène ici.",
  },
];
