// The background images a stored setting may name. Settings come from the
// user's document, which may have been imported from someone else's file:
// only an inline image (data:image/...) or one of the photographs served with
// the page is ever shown.

/** The photographs served with the page (backgrounds of built-in templates). */
export const ownPhotoAddresses: readonly string[] = Object.freeze(["/assets/beton-bleu.jpg", "/assets/tempete.jpg"]);

/**
 * What a thumbnail shows of a background image: one of the page's
 * photographs in its small copy (the whole one decodes to 9 to 15 MiB), any
 * other address as it is.
 */
export function thumbnailAddress(address: string): string {
  return ownPhotoAddresses.includes(address) ? address.replace(/^\/assets\//, "/assets/thumbs/") : address;
}

// A data URL of an image: a media type, optional parameters, then a payload of
// Base64 or percent-encoded characters only, so the text can neither close the
// quotes it is written in nor carry blanks, backslashes or line breaks.
const DATA_IMAGE = /^data:image\/[a-z0-9][a-z0-9.+-]*(;[a-z0-9.+-]+=[a-z0-9.+-]+)*(;base64)?,[A-Za-z0-9+/=%._~-]*$/i;

/** True for an address the background may show: a data:image URL or one of the page's own photographs. */
export function isSafeImageAddress(address: unknown): address is string {
  if (typeof address !== "string" || address === "") return false;
  return DATA_IMAGE.test(address) || ownPhotoAddresses.includes(address);
}
