// The compartment kinds live with the board's model; the frame draws them
// through these names.

export { kindIcon, kindIcons, kindLabels, panelLabel } from "../../board/model/kinds";
