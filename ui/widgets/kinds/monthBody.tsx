import { MonthPanel } from "../agenda/panels";

export default function MonthBody() {
  return <MonthPanel />;
}
