// A session opened from the launcher's address is admitted and shows its user; a bad record ends it
// with its text. Runs the real program on embedded databases it creates in a scratch folder.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import net from 'node:net';
import { launchBrowser, runner } from '../../support/browser.mjs';

const program = process.env.ORV_PROGRAM;

function freePort() {
  return new Promise((resolve) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

const work = mkdtempSync(path.join(tmpdir(), 'orv-shell-e2e-'));
const config = path.join(work, 'data', 'orvalune.ini');
const env = { ...process.env, ORVALUNE_CONFIG: config };
execFileSync(program, ['init', '--if-missing'], { env, cwd: work });
const port = await freePort();
writeFileSync(config, readFileSync(config, 'utf8').replace(/endereco=.*/, `endereco=127.0.0.1:${port}`));
// The embedded databases belong to one process at a time: the addresses are made before serving.
const goodUrl = execFileSync(program, ['launch-url', '--user', '1'], { env, cwd: work }).toString().trim();
const oneUnitUrl = execFileSync(program, ['launch-url', '--user', '4'], { env, cwd: work }).toString().trim();

const server = spawn(program, ['serve'], { env, cwd: work, stdio: ['ignore', 'pipe', 'inherit'] });
await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    if (out.includes('atendendo em')) resolve();
  });
  server.on('exit', (code) => reject(new Error(`servidor saiu com ${code}`)));
});

const browser = await launchBrowser();
const { test, finish } = runner();

try {
  const context = await browser.newContext();
  await test("the launcher's address admits the administrator, who chooses one of two units", async () => {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    await page.goto(goodUrl);
    const chooser = page.locator('.orv-overlay.orv-modal .orv-window');
    await chooser.getByText('.: Escolha uma Unidade de Saúde').waitFor();
    await chooser.getByText('UBS JARDIM DAS FLORES').click();
    await chooser.getByRole('button', { name: 'Ok', exact: true }).click();
    await page.getByText('Usuário: Administrador do Sistema').waitFor();
    await page.locator('.orv-overlay').waitFor({ state: 'detached' });
    await page.getByText('9990022', { exact: true }).waitFor();
    // The unit's name stands in the side panel and over the work area.
    assert.equal(await page.getByText('UBS JARDIM DAS FLORES', { exact: true }).count(), 2);
  });
  await test('a user with one active unit enters it without the chooser', async () => {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    const failed = [];
    page.on('response', (r) => { if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`); });
    await page.goto(oneUnitUrl);
    await page.getByText('Cargo: ').waitFor();
    await page.getByText('UBS JARDIM DAS FLORES', { exact: true }).first().waitFor();
    assert.equal(await page.locator('.orv-overlay').count(), 0);
    // The header: the unit's name in large bold letters, no empty tab head under it, a favicon.
    const header = page.locator('.orv-topo-unidade');
    assert.equal(await header.textContent(), 'UBS JARDIM DAS FLORES');
    const font = await header.evaluate((e) => [getComputedStyle(e).fontWeight, parseFloat(getComputedStyle(e).fontSize)]);
    assert.equal(font[0], '700');
    assert.ok(font[1] >= 20, `font size ${font[1]}`);
    assert.equal(await page.locator('.orv-tab:visible, .orv-tabbar:visible').count(), 0);
    const icon = await page.evaluate(() => fetch(document.querySelector('link[rel=icon]').href).then((r) => r.status));
    assert.equal(icon, 200);
    assert.deepEqual(failed, []);
  });
  await test('a record that names no real user ends the session with its text', async () => {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    // A well-formed record of user 1 under another login: the user check refuses it.
    const forged = goodUrl.replace(/user=.*/, 'user=00FF00FF');
    await page.goto(forged);
    await page.getByText('O módulo Orvalune só poderá ser executado pelo módulo principal.').waitFor();
  });
  await test('an address without the record ends the session with the first text', async () => {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.getByText('O módulo Orvalune só poderá ser executado pelo módulo principal! Sessão da Web encerrada...').waitFor();
  });
} finally {
  await browser.close();
  server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
process.exit(finish());
