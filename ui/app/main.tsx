window.shell?.mark?.("first-script");

import "@fontsource-variable/dm-sans/wght.css";
import { mark } from "../core/shell";
import { startPage } from "./entry";
// The variant layers and the animations after every component's rules.
import "../styles/variants.css";
import "../styles/motion.css";

const element = document.getElementById("root");
if (element) {
  // The frame requested once the first content is in the document is the one
  // that shows it: its callback runs at the start of that frame and the
  // second one once it has been painted.
  startPage(location.search, element, () =>
    requestAnimationFrame(() => requestAnimationFrame(() => mark("first-paint"))),
  );
}
