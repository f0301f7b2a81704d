import { defineConfig } from "vitest/config";

export default defineConfig({
  esbuild: { jsx: "automatic" },
  build: {
    target: "es2022",
    assetsInlineLimit: 0,
    // Font files must keep their own names and formats in the asset table.
    rollupOptions: {},
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "e2e/**"],
    testTimeout: 20000,
    hookTimeout: 30000,
  },
});
