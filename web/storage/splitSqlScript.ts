// The host runs one statement per call, so migration scripts are cut into statements here.
// A statement must end at the end of a line; a trigger body runs from its BEGIN line to the line
// that ends with END;, whatever semicolons stand inside it.

const BEGIN_WORD = /\bBEGIN\b/i;
const TRIGGER_END = /END;\s*$/i;
const STATEMENT_END = /;\s*$/;

export function splitSqlScript(script: string): string[] {
  const statements: string[] = [];
  let current = "";
  let inTrigger = false;

  for (const rawLine of script.split("\n")) {
    // Comments are cut wherever "--" stands, even inside quotes: the scripts never quote it.
    const commentAt = rawLine.indexOf("--");
    const line = commentAt >= 0 ? rawLine.slice(0, commentAt) : rawLine;
    if (line.trim() === "") continue;

    current += line + "\n";
    if (BEGIN_WORD.test(line)) inTrigger = true;

    const ends = inTrigger ? TRIGGER_END.test(line) : STATEMENT_END.test(line);
    if (ends) {
      statements.push(current.trim());
      current = "";
      inTrigger = false;
    }
  }

  if (current.trim() !== "") statements.push(current.trim());
  return statements;
}
