// One setting of the settings pages: its label line (with the value in bold
// when given) and its control below.

import type { ReactNode } from "react";

export interface SettingFieldProps {
  label: string;
  value?: ReactNode;
  children?: ReactNode;
}

export function SettingField({ label, value, children }: SettingFieldProps) {
  return (
    <div className="s-field">
      <div className="s-label">
        {label}
        {value !== undefined && value !== null && <b> {value}</b>}
      </div>
      {children}
    </div>
  );
}
