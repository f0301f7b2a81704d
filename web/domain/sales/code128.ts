/** Code 128 symbols in code set B or C (no switching, shifts or function characters). */

/** Module widths bar, space, bar, space, bar, space of the data values 0 … 102. */
export const CODE128_PATTERNS: readonly string[] = [
  "212222",
  "222122",
  "222221",
  "121223",
  "121322",
  "131222",
  "122213",
  "122312",
  "132212",
  "221213",
  "221312",
  "231212",
  "112232",
  "122132",
  "122231",
  "113222",
  "123122",
  "123221",
  "223211",
  "221132",
  "221231",
  "213212",
  "223112",
  "312131",
  "311222",
  "321122",
  "321221",
  "312212",
  "322112",
  "322211",
  "212123",
  "212321",
  "232121",
  "111323",
  "131123",
  "131321",
  "112313",
  "132113",
  "132311",
  "211313",
  "231113",
  "231311",
  "112133",
  "112331",
  "132131",
  "113123",
  "113321",
  "133121",
  "313121",
  "211331",
  "231131",
  "213113",
  "213311",
  "213131",
  "311123",
  "311321",
  "331121",
  "312113",
  "312311",
  "332111",
  "314111",
  "221411",
  "431111",
  "111224",
  "111422",
  "121124",
  "121421",
  "141122",
  "141221",
  "112214",
  "112412",
  "122114",
  "122411",
  "142112",
  "142211",
  "241211",
  "221114",
  "413111",
  "241112",
  "134111",
  "111242",
  "121142",
  "121241",
  "114212",
  "124112",
  "124211",
  "411212",
  "421112",
  "421211",
  "212141",
  "214121",
  "412121",
  "111143",
  "111341",
  "131141",
  "114113",
  "114311",
  "411113",
  "411311",
  "113141",
  "114131",
  "311141",
  "411131",
];

export const CODE128_START_B = "211214";
export const CODE128_START_C = "211232";
export const CODE128_STOP = "2331112";

const START_B_VALUE = 104;
const START_C_VALUE = 105;
const CHECK_MODULUS = 103;
const QUIET_ZONE_MODULES = 10;
const MAX_MODULE_DOTS = 4;
const HEIGHT_MODULES = 20;

export const CODE128C_ERROR = "Code 128C يحتاج عددًا زوجيًا من الأرقام";
export const CODE128B_ERROR = "Code 128B يحتاج حروفًا لاتينية وأرقامًا ورموزًا فقط";

export interface Code128Bar {
  x: number;
  width: number;
}

export interface Code128Layout {
  bars: Code128Bar[];
  width: number;
  height: number;
  left: number;
}

function symbolModules(start: string, startValue: number, values: number[]): number[] {
  const weighted = values.reduce((sum, value, index) => sum + value * (index + 1), startValue);
  const check = weighted % CHECK_MODULUS;
  const patterns = [
    start,
    ...values.map((value) => CODE128_PATTERNS[value]),
    CODE128_PATTERNS[check],
    CODE128_STOP,
  ];
  return patterns.join("").split("").map(Number);
}

export function code128C(digits: string): number[] {
  if (!/^(\d\d)+$/.test(digits)) throw new Error(CODE128C_ERROR);
  const values: number[] = [];
  for (let i = 0; i < digits.length; i += 2) values.push(Number(digits.slice(i, i + 2)));
  return symbolModules(CODE128_START_C, START_C_VALUE, values);
}

export function code128B(text: string): number[] {
  if (!/^[\x20-\x7e]+$/.test(text)) throw new Error(CODE128B_ERROR);
  const values = Array.from(text, (ch) => ch.charCodeAt(0) - 32);
  return symbolModules(CODE128_START_B, START_B_VALUE, values);
}

/** Pairs of digits go wholly in set C (half the width); anything else wholly in set B. */
export function code128Modules(text: string): number[] {
  return /^(\d\d)+$/.test(text) ? code128C(text) : code128B(text);
}

/** Lays the symbol out in whole dots for `available` dots, keeping 10-module quiet zones. */
export function code128Bars(text: string, available: number): Code128Layout {
  const modules = code128Modules(text);
  const total = modules.reduce((sum, m) => sum + m, 0);
  const moduleDots = Math.max(
    0,
    Math.min(MAX_MODULE_DOTS, Math.floor(available / (total + 2 * QUIET_ZONE_MODULES))),
  );
  const bars: Code128Bar[] = [];
  let passed = 0;
  modules.forEach((m, index) => {
    if (index % 2 === 0) bars.push({ x: passed * moduleDots, width: m * moduleDots });
    passed += m;
  });
  return {
    bars,
    width: total * moduleDots,
    height: HEIGHT_MODULES * moduleDots,
    left: Math.floor((available - total * moduleDots) / 2),
  };
}
