// The production list in headless Chromium (outpatient_resumo_e2e_server), tried as a new user would:
// "02.02. Produção BPA" from the menu, the competence typed, "Pesquisa" lists both sheets with their
// " TP" and tick columns and the CBO cell of the sheet without CBO in red, a professional filters the
// list, and "Lista" opens the preview.
import assert from 'node:assert/strict';
import { digitaMascara, launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const VERMELHO = 'rgb(255, 0, 0)';

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByText('Usuário: ').waitFor();

  await test('the menu opens the list, which shows the kind, the ticks and a red cell', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('02. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText('02.02. Produção BPA', { exact: true }).click();
    await page.locator('.orv-tab', { hasText: 'Orvalune Amb.' }).first().waitFor();
    const competencia = page.getByLabel('Competência', { exact: true });
    await digitaMascara(competencia, '032024', '03/2024');
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const grid = page.locator('.orv-grid').last();
    const primeira = grid.locator('tbody tr', { hasText: '9301' });
    const segunda = grid.locator('tbody tr', { hasText: '9302' });
    await primeira.waitFor();
    await segunda.waitFor();
    assert.match(await grid.locator('thead').textContent(), /TP/);
    assert.match(await primeira.textContent(), /DRA BEATRIZ E2E/);
    assert.match(await primeira.textContent(), /E2E0000001/);
    // Register '02': individual.
    const celulas = await primeira.locator('td').allTextContents();
    assert.ok(celulas.some((t) => t.trim() === 'I'), celulas.join('|'));
    assert.ok((await primeira.locator('img').count()) >= 1, 'the tick columns show their pictures');
    const vermelhas = await segunda.locator('td').evaluateAll(
      (tds, cor) => tds.filter((td) => getComputedStyle(td).backgroundColor === cor).length, VERMELHO);
    assert.equal(vermelhas, 1, 'only the CBO cell of the sheet without CBO is red');
    const vermelhasPrimeira = await primeira.locator('td').evaluateAll(
      (tds, cor) => tds.filter((td) => getComputedStyle(td).backgroundColor === cor).length, VERMELHO);
    assert.equal(vermelhasPrimeira, 0, "the sheet with a CBO has no red cell");
  });

  await test('a professional filters the list, and "Lista" opens the preview', async () => {
    await page.getByLabel('Profissional', { exact: true }).fill('E2E01');
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const grid = page.locator('.orv-grid').last();
    await grid.locator('tbody tr', { hasText: '9302' }).waitFor({ state: 'detached' });
    await grid.locator('tbody tr', { hasText: '9301' }).waitFor();
    await page.getByRole('button', { name: 'Lista', exact: true }).click();
    await page.getByText('Visualizar Relatório').waitFor();
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
