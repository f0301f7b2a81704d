import { describe, expect, it } from "vitest";
import { screenSources } from "../../test/screenSources";

describe("file inputs", () => {
  it("are all the hidden input of the Arabic pick button, never the engine's labelled one", () => {
    const screens = screenSources();
    const withRawInput = screens
      .filter(({ file }) => !file.endsWith("FilePickButton.tsx"))
      .filter(({ text }) => /type=["{]+file/.test(text))
      .map(({ file }) => file);
    expect(withRawInput).toEqual([]);
    expect(screens.find(({ file }) => file === "app/ui/FilePickButton.tsx")?.text).toMatch(
      /<input type="file"[^>]* hidden /,
    );
  });
});
