// Quick notes: every edit reports the whole text upwards, nothing is kept here.

import "./widgets.css";

export interface NotesWidgetProps {
  value: string;
  onChange: (text: string) => void;
  /** Its own title: off in a compartment, whose header already names it. */
  titled?: boolean;
}

export function NotesWidget({ value, onChange, titled = true }: NotesWidgetProps) {
  return (
    <div className="widget notes">
      {titled && <div className="wtitle">Notes rapides</div>}
      <textarea value={value} placeholder="Écris ici…" aria-label="Notes rapides" onChange={(e) => onChange(e.target.value)} />
    </div>
  );
}
