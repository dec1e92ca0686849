import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  root: fileURLToPath(new URL("./", import.meta.url)),
  plugins: [react()],
  test: {
    environment: "happy-dom",
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    restoreMocks: true,
    setupFiles: ["ui/core/testing/setup.ts"],
    // Hang guards only: no test's outcome may hang on the machine's speed, so
    // a test or hook is given up only far beyond what a loaded machine takes.
    testTimeout: 900_000,
    hookTimeout: 900_000,
  },
});
