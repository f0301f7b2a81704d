import { readFileSync } from "node:fs";
import ts from "typescript";
import { describe, expect, it } from "vitest";
import { filesUnder, screenSources, webDir } from "../test/screenSources";

/**
 * The class names a `className` value can take: the words of its string literals in the
 * positions that become the value (both arms of a condition, the fixed parts of a template).
 * Words glued to a `${…}` are made at run time and left out; so are names read from variables.
 */
function classNamesOf(value: ts.Node): string[] {
  const words = (text: string) => text.split(/\s+/).filter(Boolean);
  if (ts.isStringLiteral(value) || ts.isNoSubstitutionTemplateLiteral(value))
    return words(value.text);
  if (ts.isJsxExpression(value) || ts.isParenthesizedExpression(value))
    return value.expression ? classNamesOf(value.expression) : [];
  if (ts.isConditionalExpression(value))
    return [...classNamesOf(value.whenTrue), ...classNamesOf(value.whenFalse)];
  if (ts.isBinaryExpression(value)) {
    const operator = value.operatorToken.kind;
    if (operator === ts.SyntaxKind.AmpersandAmpersandToken) return classNamesOf(value.right);
    if (
      operator === ts.SyntaxKind.BarBarToken ||
      operator === ts.SyntaxKind.QuestionQuestionToken ||
      operator === ts.SyntaxKind.PlusToken
    )
      return [...classNamesOf(value.left), ...classNamesOf(value.right)];
    return [];
  }
  if (ts.isTemplateExpression(value)) {
    const pieces = [value.head.text, ...value.templateSpans.map((span) => span.literal.text)];
    const fixed = pieces.flatMap((piece, index) => {
      const parts = piece.split(/\s+/);
      // The first word touches the substitution before it, the last the one after it.
      const from = index > 0 ? 1 : 0;
      const to = index < pieces.length - 1 ? parts.length - 1 : parts.length;
      return parts.slice(from, to).filter(Boolean);
    });
    return [...fixed, ...value.templateSpans.flatMap((span) => classNamesOf(span.expression))];
  }
  return [];
}

/** Every class name written in the screens (not their tests), with the files that write it. */
function screenClassNames(): Map<string, Set<string>> {
  const used = new Map<string, Set<string>>();
  for (const { file, parsed } of screenSources()) {
    const visit = (node: ts.Node) => {
      if (ts.isJsxAttribute(node) && node.name.getText(parsed) === "className" && node.initializer)
        for (const name of classNamesOf(node.initializer)) {
          const files = used.get(name) ?? new Set<string>();
          files.add(file);
          used.set(name, files);
        }
      ts.forEachChild(node, visit);
    };
    visit(parsed);
  }
  return used;
}

/** Class names that some selector of the program's style sheets names. */
function styledClassNames(): Set<string> {
  const sheets = filesUnder(webDir, /\.css$/).filter((file) => !file.includes("/fonts/"));
  const css = sheets
    .map((file) => readFileSync(file, "utf8"))
    .join("\n")
    .replace(/\/\*[\s\S]*?\*\//g, "");
  const selectors = [...css.matchAll(/([^{}]+)\{/g)].map((match) => match[1]);
  const names = selectors.flatMap((selector) =>
    [...selector.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)].map((match) => match[1]),
  );
  return new Set(names);
}

describe("class names of the screens", () => {
  it("reads the class names a className can take", () => {
    const parse = (code: string) => {
      const source = ts.createSourceFile(
        "x.tsx",
        code,
        ts.ScriptTarget.Latest,
        true,
        ts.ScriptKind.TSX,
      );
      let found: string[] = [];
      const visit = (node: ts.Node) => {
        if (ts.isJsxAttribute(node) && node.initializer) found = classNamesOf(node.initializer);
        ts.forEachChild(node, visit);
      };
      visit(source);
      return found.sort();
    };
    expect(parse(`<a className="one two" />`)).toEqual(["one", "two"]);
    expect(parse(`<a className={tab === "list" ? "chip on" : "chip"} />`)).toEqual([
      "chip",
      "chip",
      "on",
    ]);
    expect(parse("<a className={`card kds-type-${type} wide ${x ? 'hot' : ''}`} />")).toEqual([
      "card",
      "hot",
      "wide",
    ]);
    expect(parse(`<a className={props.className ?? "chips"} />`)).toEqual(["chips"]);
    expect(parse(`<a className={open && "shown"} />`)).toEqual(["shown"]);
  });

  it("each has a rule in the style sheets", () => {
    const styled = styledClassNames();
    const unstyled = [...screenClassNames()]
      .filter(([name]) => !styled.has(name))
      .map(([name, files]) => `${name} (${[...files].join(", ")})`)
      .sort();
    expect(unstyled).toEqual([]);
  });
});
