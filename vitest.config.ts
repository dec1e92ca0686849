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
  },
});
