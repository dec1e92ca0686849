import { ClipboardWidget } from "../ClipboardWidget";

export default function ClipboardBody() {
  return <ClipboardWidget />;
}
