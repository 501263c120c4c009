// The grid-settings module and the search dialogs in headless Chromium (shell_busca_e2e_server): a
// column the user dragged and widened stays so when the form is opened again; the grid's menu finds and
// sums; the search dialog fills a code field whose rule fills the description, and remembers its mode;
// the list dialog returns its code.
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();
const titulos = async (grid) => (await grid.locator('thead th').allTextContents()).map((t) => t.trim());

// The grid form opens in a tab; closing the tab saves its layout.
async function abreGrade(page) {
  await page.getByRole('button', { name: 'Abrir grade', exact: true }).click();
  const grid = page.locator('.orv-grid', { has: page.locator('th', { hasText: 'Valor' }) });
  await grid.locator('tbody tr').first().waitFor();
  return grid;
}

async function fecha(page) {
  await page.locator('.orv-tab', { hasText: 'Grade' }).locator('.orv-tab-close').click();
  await page.locator('.orv-grid', { has: page.locator('th', { hasText: 'Valor' }) }).waitFor({ state: 'detached' });
}

// The message box's text, then its OK.
async function mensagem(page, texto) {
  const caixa = page.locator('.orv-window', { hasText: texto });
  await caixa.waitFor();
  await caixa.getByRole('button', { name: 'OK', exact: true }).click();
  await caixa.waitFor({ state: 'hidden' });
}

async function menu(page, grid, linha, coluna, entrada) {
  await grid.locator(`tr[data-r="${linha}"] td[data-c="${coluna}"]`).click({ button: 'right' });
  const item = page.locator('.orv-popup').getByText(entrada, { exact: true });
  await item.waitFor();
  await item.click();
}

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByRole('button', { name: 'Abrir grade', exact: true }).waitFor();

  await test('a column dragged and widened stays so after the form is reopened', async () => {
    let grid = await abreGrade(page);
    assert.deepEqual(await titulos(grid), ['Código', 'Nome', 'Valor']);
    await grid.locator('th', { hasText: 'Valor' }).dragTo(grid.locator('th', { hasText: 'Código' }));
    await grid.locator('thead th').first().filter({ hasText: 'Valor' }).waitFor();
    const nome = grid.locator('th', { hasText: 'Nome' });
    const borda = await nome.locator('.orv-grid-resize').boundingBox();
    await page.mouse.move(borda.x + 2, borda.y + borda.height / 2);
    await page.mouse.down();
    await page.mouse.move(borda.x + 82, borda.y + borda.height / 2, { steps: 5 });
    await page.mouse.up();
    await page.waitForFunction(() => [...document.querySelectorAll('th')]
      .some((th) => th.textContent.includes('Nome') && parseInt(th.style.width, 10) > 250));
    await fecha(page);
    grid = await abreGrade(page);
    assert.deepEqual(await titulos(grid), ['Valor', 'Código', 'Nome']);
    const largura = await grid.locator('th', { hasText: 'Nome' }).evaluate((th) => parseInt(th.style.width, 10));
    assert.ok(largura > 250, `largura ${largura}`);
    await fecha(page);
  });

  await test('the grid menu finds %SILVA, then the next one, and sums', async () => {
    const grid = await abreGrade(page);
    // Columns now: Valor, Código, Nome.
    await menu(page, grid, 2, 2, 'Localizar');
    const caixa = page.locator('.orv-window', { hasText: 'Nome:' });
    await caixa.locator('textarea').fill('%SILVA');
    await caixa.getByRole('button', { name: 'OK', exact: true }).click();
    await grid.locator('tr.orv-cur[data-r="1"]').waitFor();
    await menu(page, grid, 1, 2, 'Localizar Próximo');
    await grid.locator('tr.orv-cur[data-r="3"]').waitFor();
    await menu(page, grid, 3, 1, 'Somar');
    await mensagem(page, 'A soma da coluna é: 6');
    await menu(page, grid, 3, 0, 'Somar');
    await mensagem(page, 'A soma da coluna é: 1.234,50');
    await fecha(page);
  });

  await test('the search dialog fills the code, its rule the description, and the mode is offered again', async () => {
    await page.getByRole('button', { name: 'Pesquisar CBO', exact: true }).click();
    let dlg = janela(page);
    await dlg.getByText('.: Pesquisando CBO').waitFor();
    await dlg.locator('select').selectOption('Contendo');
    const texto = dlg.locator('input[type="text"]').first();
    await texto.click();
    await page.keyboard.type('enferm');
    await page.keyboard.press('Enter');
    await dlg.getByText('1/2', { exact: true }).waitFor();
    assert.equal(await dlg.locator('.orv-grid tbody tr').count(), 2);
    await dlg.locator('.orv-grid tr.orv-cur').getByText('ENFERMEIRO', { exact: true }).waitFor();
    await page.keyboard.press('Enter');
    await page.locator('.orv-overlay.orv-modal').waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '223505'));
    assert.equal(await page.getByLabel('CBO', { exact: true }).inputValue(), '223505');
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'ENFERMEIRO'));
    assert.equal(await page.getByLabel('Descrição do CBO', { exact: true }).inputValue(), 'ENFERMEIRO');

    await page.getByRole('button', { name: 'Pesquisar CBO', exact: true }).click();
    dlg = janela(page);
    await dlg.getByText('.: Pesquisando CBO').waitFor();
    assert.equal(await dlg.locator('select').inputValue(), 'Contendo');
    await dlg.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await page.locator('.orv-overlay.orv-modal').waitFor({ state: 'detached' });
  });

  await test('the list dialog returns its chosen code', async () => {
    await page.getByRole('button', { name: 'Escolher sexo', exact: true }).click();
    const dlg = janela(page);
    await dlg.getByText('Feminino', { exact: true }).dblclick();
    await page.locator('.orv-overlay.orv-modal').waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'F'));
    assert.equal(await page.getByLabel('Sexo', { exact: true }).inputValue(), 'F');
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
