// The small "?" button that opens a help topic on the help page.

import { CircleQuestionMark } from "lucide-react";
import { useContext } from "react";
import { HelpContext, type HelpButtonProps } from "../core/settingsSlots";
import "./help.css";

export function HelpButton({ topic, label = "Aide" }: HelpButtonProps) {
  const { go } = useContext(HelpContext);
  return (
    <button
      type="button"
      className="h-q"
      title={`${label} : voir le mode d'emploi`}
      aria-label={`${label} : ouvrir le mode d'emploi`}
      onClick={() => go("aide", topic)}
    >
      <CircleQuestionMark size={16} aria-hidden="true" />
    </button>
  );
}
