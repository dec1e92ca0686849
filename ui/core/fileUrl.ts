// The address under which the shell serves a file of a folder the page was
// allowed to read (allow_dir): the scheme's fixed origin and the whole path,
// percent-encoded, so that no character of a name is read as part of the
// address. The page's security policy lets such images in.

export const FILE_ORIGIN = "ombrefile://localhost/";

export function fileUrl(path: string): string {
  return FILE_ORIGIN + encodeURIComponent(path);
}
