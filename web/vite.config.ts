import { defineConfig } from "vitest/config";

export default defineConfig({
  esbuild: { jsx: "automatic" },
  build: {
    // Waiters' phones and kitchen tablets load this build over the shop network in whatever
    // browser they have: syntax is lowered for iPads still on iOS 15 and Android's Chrome 90.
    target: ["safari15", "ios15", "chrome90", "edge90", "firefox90"],
    assetsInlineLimit: 0,
    // Font files must keep their own names and formats in the asset table.
    rollupOptions: {
      // A package's "use client" marks a file for server rendering, which this build has none of.
      onwarn(warning, warn) {
        if (warning.code === "MODULE_LEVEL_DIRECTIVE" && warning.message.includes('"use client"'))
          return;
        warn(warning);
      },
    },
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "e2e/**"],
    testTimeout: 20000,
    hookTimeout: 30000,
    // A poll ends when its condition holds; on a busy machine a browser's screen may take seconds.
    expect: { poll: { timeout: 15000 } },
  },
});
