// Paths the backend builds always pass through here: one separator, "." and ".." resolved, and
// always rooted, so that no path can climb above its root (restore checks rely on that).

export type PathSeparator = "/" | "\\";

const DRIVE = /^[A-Za-z]:/;

/** "\" only for a data folder that looks like a Windows path (drive letter or UNC share). */
export function separatorFor(dataDir: string, android: boolean): PathSeparator {
  if (android) return "/";
  return /^[A-Za-z]:[\\/]/.test(dataDir) || dataDir.startsWith("\\\\") ? "\\" : "/";
}

export function normalisePath(path: string, sep: PathSeparator): string {
  let rest = path.replace(/[\\/]/g, sep);
  let drive = "";
  // Drive letters exist only on Windows paths; on "/" paths "C:" is an ordinary segment.
  if (sep === "\\" && DRIVE.test(rest)) {
    drive = rest.slice(0, 2);
    rest = rest.slice(2);
  }
  const kept: string[] = [];
  for (const segment of rest.split(sep)) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") kept.pop();
    else kept.push(segment);
  }
  return drive + sep + kept.join(sep);
}

export function joinPath(sep: PathSeparator, ...parts: string[]): string {
  return normalisePath(parts.join(sep), sep);
}

/** The last segment of a name, refused when it is empty or climbs ("." or ".."). */
export function plainFileName(name: string): string {
  const last = name.split(/[\\/]/).pop() ?? "";
  if (last === "" || last === "." || last === "..") throw "اسم الملف غير صالح";
  return last;
}
