// The general procedure lookup in headless Chromium (tables_pesquisa_e2e_server): opened by a form on the
// table AMB92, Alt+T steps to the next table and back round, a search typed with Enter lists the table's
// procedures, and a double click hands the chosen row's ID_PROCED to the form.
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByRole('button', { name: 'Pesquisar procedimento', exact: true }).waitFor();

  await test('a procedure picked from the general lookup gives the form its ID_PROCED', async () => {
    await page.getByRole('button', { name: 'Pesquisar procedimento', exact: true }).click();
    const dlg = janela(page);
    await dlg.getByText('.: Pesquisa Procedimento').waitFor();
    const tabela = dlg.locator('select').last();
    assert.equal(await tabela.inputValue(), 'AMB92');
    const texto = dlg.locator('input[type="text"]').first();
    await texto.click();
    // AMB92, TUSS, OPM: Alt+T steps on and wraps to the first.
    await page.keyboard.press('Alt+T');
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-window select')].some((s) => s.value === 'TUSS'));
    await page.keyboard.press('Alt+T');
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-window select')].some((s) => s.value === 'OPM'));
    await page.keyboard.press('Alt+T');
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-window select')].some((s) => s.value === 'AMB92'));

    await texto.click();
    await page.keyboard.type('CONSULTA EM');
    await page.keyboard.press('Enter');
    await dlg.getByText('1/2', { exact: true }).waitFor();
    assert.equal(await dlg.locator('.orv-grid tbody tr').count(), 2);
    await dlg.locator('.orv-grid tbody tr').getByText('CONSULTA EM DOMICILIO', { exact: true }).dblclick();
    await page.locator('.orv-overlay.orv-modal').waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '9011'));
    assert.equal(await page.getByLabel('ID do procedimento', { exact: true }).inputValue(), '9011');
    assert.equal(await page.getByLabel('Procedimento', { exact: true }).inputValue(), 'CONSULTA EM DOMICILIO');
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
