import { SystemStatsWidget } from "../SystemStatsWidget";

export default function SystemBody() {
  return <SystemStatsWidget />;
}
