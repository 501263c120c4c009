// The insurer prices in headless Chromium (tables_precos_e2e_server): with the procedure register's tab open
// and idle, a double click on a price opens the procedure in a dialog of its own, whose Salvar closes only
// the dialog; while the register's tab edits a record, the double click opens nothing and says so.
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const visivel = (locator) => locator.filter({ visible: true }).first();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByRole('button', { name: 'Abrir procedimentos', exact: true }).waitFor();

  const aba = (titulo) => page.locator('.orv-tab', { hasText: titulo });
  // Windows over the page: dialogs and message boxes.
  const dialogos = page.locator('.orv-overlay .orv-window', { hasText: '.: Cadastro de Procedimentos' });
  let linhas = null;

  await test('a price opens its procedure in a dialog whose Salvar closes only the dialog', async () => {
    await page.getByRole('button', { name: 'Abrir procedimentos', exact: true }).click();
    await page.locator('.orv-tab.orv-active', { hasText: 'Cadastro de Procedimentos' }).waitFor();
    await page.getByRole('button', { name: 'Abrir preços', exact: true }).click();
    await page.locator('.orv-tab.orv-active', { hasText: 'Preços do convênio' }).waitFor();
    const convenio = visivel(page.getByLabel('Convênio:', { exact: true }));
    await convenio.fill('901');
    await convenio.press('Tab');
    await visivel(page.getByText('TABELADO', { exact: true })).waitFor();
    // The rows of the visible prices grid (the medicines' procedures).
    linhas = page.locator('.orv-grid tbody tr').filter({ visible: true });
    const soro = linhas.filter({ hasText: 'SORO FISIOLOGICO' });
    await soro.click();
    await soro.dblclick();

    const dialogo = dialogos.last();
    await dialogo.waitFor();
    assert.equal(await dialogos.count(), 1);
    const descricao = visivel(dialogo.getByLabel('Descrição', { exact: true }));
    await descricao.waitFor();
    assert.equal(await descricao.inputValue(), 'SORO FISIOLOGICO');
    await descricao.fill('SORO GLICOSADO');
    await descricao.press('Tab');
    await dialogo.getByRole('button', { name: 'Salvar', exact: true }).click();
    await dialogo.waitFor({ state: 'detached' });
    // Only the dialog closed: both tabs stay, the prices in front, listing the new description.
    assert.equal(await aba('Cadastro de Procedimentos').count(), 1);
    await page.locator('.orv-tab.orv-active', { hasText: 'Preços do convênio' }).waitFor();
    await linhas.filter({ hasText: 'SORO GLICOSADO' }).waitFor();
  });

  await test("while the register's tab edits, a price opens nothing and says so", async () => {
    await aba('Cadastro de Procedimentos').click();
    await page.locator('.orv-tab.orv-active', { hasText: 'Cadastro de Procedimentos' }).waitFor();
    await visivel(page.getByRole('button', { name: 'Inserir', exact: true })).click();
    await visivel(page.getByRole('button', { name: 'Salvar', exact: true })).waitFor();
    await aba('Preços do convênio').click();
    await page.locator('.orv-tab.orv-active', { hasText: 'Preços do convênio' }).waitFor();
    await linhas.filter({ hasText: 'ALGODAO' }).dblclick();
    const aviso = page.locator('.orv-overlay .orv-window',
      { hasText: 'Este cadastro já está aberto. Feche-o e tente novamente!' }).last();
    await aviso.waitFor();
    assert.equal(await dialogos.count(), 0);
    await aviso.getByRole('button', { name: 'OK', exact: true }).click();
    await aviso.waitFor({ state: 'detached' });
    assert.equal(await dialogos.count(), 0);
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
