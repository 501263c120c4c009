// The drug history in headless Chromium: the test form opens it for a patient, the grid lists the two
// drugs with their next date under "Liberação", and "Imprimir" opens the preview.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';
import { launchBrowser, runner } from '../../support/browser.mjs';

function startServer() {
  return new Promise((resolve, reject) => {
    const proc = spawn(process.env.ORV_E2E_SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/PORT (\d+)/);
      if (m) resolve({ proc, url: `http://127.0.0.1:${m[1]}/` });
    });
    proc.on('exit', (code) => reject(new Error(`servidor saiu com ${code}`)));
  });
}

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer();
  const context = await browser.newContext();
  await test('the drug history of a patient lists the next dates and prints', async () => {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Medicamentos', exact: true }).click();
    const janela = page.locator('.orv-overlay.orv-modal .orv-window').last();
    await janela.getByText('Liberação', { exact: true }).waitFor();
    const linhas = janela.locator('.orv-grid tbody tr');
    await linhas.first().waitFor();
    assert.equal(await linhas.count(), 2);
    await janela.getByText('31/03/2024', { exact: true }).waitFor();
    await janela.getByText('???', { exact: true }).waitFor();
    await janela.getByRole('button', { name: 'Imprimir', exact: true }).click();
    await page.getByText('Visualizar Relatório').waitFor();
  });
} finally {
  await browser.close();
  if (server) server.proc.stdin.end();
}
process.exit(finish());
