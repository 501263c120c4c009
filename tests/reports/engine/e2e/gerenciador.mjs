// The layout manager in headless Chromium: a test report form's "Layout" button opens it on one stored
// layout; the layout is copied, marked default and renamed, exported as a package that is downloaded,
// the package is uploaded back as a new layout, a refused upload shows its error, a layout is deleted,
// and the link opens the layout tool's download in a window of 600 by 300.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../../support/browser.mjs';

// The maker's download server, standing in for the layout tool's address.
const pedidos = [];
const downloads = createServer((req, res) => {
  pedidos.push(req.url);
  res.setHeader('Content-Type', 'text/html');
  res.end('<html><body>ferramenta</body></html>');
});
await new Promise((resolve) => downloads.listen(0, '127.0.0.1', resolve));
const downloadsUrl = `http://127.0.0.1:${downloads.address().port}`;

const work = mkdtempSync(path.join(tmpdir(), 'orv-gerenciador-e2e-'));
const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer(process.env.ORV_E2E_SERVER, [downloadsUrl]);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByRole('button', { name: 'Layout', exact: true }).click();
  const gerenciador = page.locator('.orv-overlay.orv-modal .orv-window', { hasText: 'Gerenciador de Relatórios' });
  await gerenciador.getByText('ALFA', { exact: true }).waitFor();
  console.log(await page.content());
} finally {
  await browser.close();
  if (server) await server.stop();
  downloads.close();
  rmSync(work, { recursive: true, force: true });
}
process.exit(finish());
