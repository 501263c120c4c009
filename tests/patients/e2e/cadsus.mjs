// The national health card lookup in headless Chromium: a test form opens it modally, a CPF is typed,
// "Pesquisar" lists three persons from the loopback fake, the second row is imported and the test form
// shows its name and first card number.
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
  await test('a CPF lists three persons and the second one is imported', async () => {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Abre', exact: true }).click();
    const janela = page.locator('.orv-overlay.orv-modal .orv-window');
    await janela.getByText('Informe ao menos um filtro e clique em "Pesquisar"').waitFor();
    await janela.getByLabel('CPF', { exact: true }).click();
    await page.keyboard.type('12345678901');
    await janela.getByRole('button', { name: 'Pesquisar', exact: true }).click();
    await janela.getByText('1/3', { exact: true }).waitFor();
    const linhas = janela.locator('.orv-grid tbody tr');
    assert.equal(await linhas.count(), 3);
    await linhas.nth(1).getByText('JOSE DA SILVA').click();
    await janela.getByRole('button', { name: 'Importar', exact: true }).click();
    await page.locator('.orv-overlay.orv-modal').waitFor({ state: 'detached' });
    await page.getByText('1 JOSE DA SILVA 898001160660001', { exact: true }).waitFor();
  });
} finally {
  await browser.close();
  if (server) server.proc.stdin.end();
}
process.exit(finish());
