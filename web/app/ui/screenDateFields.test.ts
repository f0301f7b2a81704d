import ts from "typescript";
import { describe, expect, it } from "vitest";
import { screenSources } from "../../test/screenSources";

/** Every JSX element of the screens named `tag`, with its `type` attribute's text when fixed. */
function elementsOf(tag: string): { file: string; type: string | null }[] {
  const found: { file: string; type: string | null }[] = [];
  for (const { file, parsed } of screenSources()) {
    const visit = (node: ts.Node) => {
      if (
        (ts.isJsxSelfClosingElement(node) || ts.isJsxOpeningElement(node)) &&
        node.tagName.getText(parsed) === tag
      ) {
        const type = node.attributes.properties.find(
          (property) => ts.isJsxAttribute(property) && property.name.getText(parsed) === "type",
        ) as ts.JsxAttribute | undefined;
        const value = type?.initializer;
        const text =
          value && ts.isStringLiteral(value)
            ? value.text
            : value && ts.isJsxExpression(value) && value.expression
              ? value.expression.getText(parsed)
              : null;
        found.push({ file, type: text });
      }
      ts.forEachChild(node, visit);
    };
    visit(parsed);
  }
  return found;
}

describe("date and time fields of the screens", () => {
  it("are all the program's own day field: no screen draws the engine's date control", () => {
    // The engine writes those month first whatever the language, so on this page a day could be
    // read two ways; a type given by an expression is listed too, to be looked at.
    const engineFields = elementsOf("input").filter(
      ({ type }) => type !== null && /\b(?:date|datetime-local|month|week)\b/.test(type),
    );
    expect(engineFields).toEqual([]);
    const dayFields = new Set(elementsOf("DayField").map(({ file }) => file));
    expect([...dayFields].sort()).toEqual([
      "app/accounts/DayInput.tsx",
      "app/offers/OfferEditor.tsx",
      "app/products/ProductForm.tsx",
      "app/statements/StatementPanel.tsx",
      "app/suppliers/PurchaseForm.tsx",
    ]);
  });

  it("are all the program's own time field: no screen draws the engine's time control", () => {
    // The engine's time field shows a grey sample time when empty, which reads as a time set,
    // and takes its hour form from the engine, not the program's 24-hour "HH:MM".
    const engineFields = elementsOf("input").filter(
      ({ type }) => type !== null && /\btime\b/.test(type),
    );
    expect(engineFields).toEqual([]);
    const timeFields = elementsOf("TimeField").map(({ file }) => file);
    expect(timeFields).toEqual(["app/settings/ShopForm.tsx", "app/settings/ShopForm.tsx"]);
  });
});
