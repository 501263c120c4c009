// A session opened from the launcher's address is admitted and shows its user; a bad record ends it
// with its text. Runs the real program on embedded databases it creates in a scratch folder, then the
// same sessions with two test forms registered (shell_e2e_server): the menu offers what the user may open.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import net from 'node:net';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const program = process.env.ORV_PROGRAM;
const testServer = process.env.ORV_E2E_SERVER;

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

// Before the server starts: a run without a browser leaves nothing behind.
const browser = await launchBrowser();
let server = await startServer(program, ['serve'], {
  env, cwd: work, ready: /atendendo em (?:http:\/\/)?[^\s:]+:(\d+)/, stopSignal: 'SIGTERM',
});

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
  // The embedded databases pass to the test server.
  await server.stop();
  server = await startServer(testServer, [], { env, cwd: work });
  const registered = `${server.url}?${new URL(oneUnitUrl).search.slice(1)}`;
  await test('the menu and the tree offer the registered form the user may open, in a tab', async () => {
    const page = await context.newPage();
    page.setDefaultTimeout(10000);
    await page.goto(registered);
    await page.getByText('Cargo: ').waitFor();
    const bar = page.locator('.orv-menubar');
    await bar.getByText('01. Cadastros', { exact: true }).waitFor();
    assert.deepEqual(await bar.locator(':scope > .orv-mi > .orv-mi-text').allTextContents(),
      ['01. Cadastros', 'Sobre', 'Sair']);
    const tree = page.locator('.orv-tree');
    assert.deepEqual(await tree.locator('.orv-ti').allTextContents(), ['Cadastros', 'Procedimentos']);
    await tree.getByText('Cadastros', { exact: true }).click();
    await tree.getByText('Procedimentos', { exact: true }).click();
    await page.getByText('Cadastro de teste').waitFor();
    await page.locator('.orv-tab', { hasText: 'Cad. Procedimentos' }).first().waitFor();
    // A browser that asks for the hidden users' entry anyway: the server opens nothing.
    const id = await bar.getAttribute('data-orv-id');
    await page.evaluate((target) => window.orv.send(target, 'item', '1.0'), id);
    await bar.getByText('Sobre', { exact: true }).click();
    await page.locator('.orv-msgbox').waitFor();
    assert.equal(await page.getByText('Usuários de teste').count(), 0);
  });
} finally {
  await browser.close();
  await server.stop();
  rmSync(work, { recursive: true, force: true });
}
process.exit(finish());
