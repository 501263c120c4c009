// The general procedure lookup in headless Chromium (tables_pesquisa_e2e_server): opened by a form on the
// table AMB92, Alt+T steps to the next table and back round, a search typed with Enter lists the table's
// procedures, and a double click hands the chosen row's ID_PROCED to the form. The CID register: a search by
// description lists its row, a new disease typed on the record tab is saved and listed.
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
    // The row made current first, as a user's eye would wait for the list to settle.
    await dlg.locator('.orv-grid tbody tr').getByText('CONSULTA EM DOMICILIO', { exact: true }).click();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText('CONSULTA EM DOMICILIO', { exact: true }).waitFor();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText('CONSULTA EM DOMICILIO', { exact: true }).dblclick();
    await page.locator('.orv-overlay.orv-modal').waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '9011'));
    assert.equal(await page.getByLabel('ID do procedimento', { exact: true }).inputValue(), '9011');
    assert.equal(await page.getByLabel('Procedimento', { exact: true }).inputValue(), 'CONSULTA EM DOMICILIO');
  });

  await test('the CID register searches, inserts and saves a disease', async () => {
    await page.getByRole('button', { name: 'Cadastro de CIDs', exact: true }).click();
    const cadastro = page.locator('.orv-window', { hasText: 'Cadastro Internacional de Doenças (CID)' }).last();
    await cadastro.getByLabel('Descrição (Contendo)', { exact: true }).fill('colera');
    await cadastro.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await cadastro.locator('.orv-grid tbody tr').getByText('COLERA CLASSICA', { exact: true }).waitFor();
    assert.equal(await cadastro.locator('.orv-grid tbody tr').count(), 1);

    await cadastro.getByRole('button', { name: 'Inserir', exact: true }).click();
    const codigo = cadastro.getByLabel('Código', { exact: true }).last();
    await codigo.waitFor();
    await codigo.fill('B01.9');
    await codigo.press('Tab');
    const descricao = cadastro.getByLabel('Descrição', { exact: true });
    await descricao.fill('VARICELA SEM COMPLICACAO');
    await descricao.press('Tab');
    await cadastro.getByRole('button', { name: 'Salvar', exact: true }).click();
    const mensagem = page.locator('.orv-overlay.orv-modeless .orv-window', { hasText: 'Registro salvo com sucesso!' });
    await mensagem.waitFor();
    await mensagem.getByRole('button', { name: 'OK', exact: true }).click();
    // Saved: a search finds it.
    await cadastro.getByText('Cadastro', { exact: true }).click();
    await cadastro.getByLabel('Descrição (Contendo)', { exact: true }).fill('varicela');
    await cadastro.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await cadastro.locator('.orv-grid tbody tr').getByText('VARICELA SEM COMPLICACAO', { exact: true }).waitFor();
    assert.equal(await cadastro.locator('.orv-grid tbody tr').count(), 1);
    assert.equal(await cadastro.locator('.orv-grid tbody tr td').first().textContent(), 'B01.9');
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
