/** An id for records the screens make themselves: prefix, time in base 36, four random base-36 digits. */
export function makeId(prefix: string): string {
  const time = Date.now().toString(36).toUpperCase();
  const random = Math.random().toString(36).slice(2, 6).toUpperCase();
  return `${prefix}${time}${random}`;
}
