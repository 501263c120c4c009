// What every end-to-end test needs: Debian's Chromium driven by playwright-core (never a downloaded
// browser), a skip (exit 77) when either is missing, and a small runner that prints each case.
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

export const SKIP = 77;

// Launches headless Chromium, or exits with SKIP when Chromium or playwright-core is absent.
export async function launchBrowser() {
  const chromiumPath = process.env.ORV_CHROMIUM || '/usr/bin/chromium';
  const clientDir = process.env.ORV_CLIENT_DIR;
  if (!existsSync(chromiumPath)) {
    console.log(`chromium ausente em ${chromiumPath}: testes de ponta a ponta ignorados`);
    process.exit(SKIP);
  }
  if (!clientDir || !existsSync(path.join(clientDir, 'node_modules', 'playwright-core'))) {
    console.log('playwright-core ausente (npm ci em platform/web/client): testes de ponta a ponta ignorados');
    process.exit(SKIP);
  }
  const { chromium } = createRequire(path.join(clientDir, 'package.json'))('playwright-core');
  // Each launch gets a new empty profile of its own.
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// Runs named cases one after the other; `finish` prints the closing line and gives the exit code.
export function runner() {
  const results = [];
  return {
    async test(name, fn) {
      const started = Date.now();
      try {
        await fn();
        results.push(true);
        console.log(`ok   ${name} (${Date.now() - started} ms)`);
      } catch (e) {
        results.push(false);
        console.log(`FAIL ${name}\n${e.stack || e}`);
      }
    },
    finish() {
      const failed = results.filter((ok) => !ok).length;
      console.log(`${results.length - failed} passed, ${failed} failed`);
      return failed ? 1 : 0;
    },
  };
}
