// The page "Mode d'emploi": the help viewer (from the slots) on a topic.

import { useSettingsSlots, type SettingsHelpActions } from "../../core/settingsSlots";

export interface HelpPageProps {
  helpTopic: string | null;
  setHelpTopic: (topic: string | null) => void;
  helpActions: SettingsHelpActions;
}

export function HelpPage({ helpTopic, setHelpTopic, helpActions }: HelpPageProps) {
  const { help } = useSettingsSlots();
  return help ? <>{help(helpTopic, setHelpTopic, helpActions)}</> : <p className="s-hint">Le mode d'emploi n'est pas encore disponible dans cette version.</p>;
}
