import { MediaWidget } from "../MediaWidget";

export default function MusicBody() {
  return <MediaWidget />;
}
