// The insurer summary in headless Chromium (insurer_resumo_e2e_server): reached from the menu
// entry, "Pesquisa" lists the admission discharged today with its account, "Lançar/Abrir Conta" opens that
// account in the account form, the save reports it and the list is searched again.
import assert from 'node:assert/strict';
import { launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByText('Usuário: ').waitFor();

  await test('the menu opens the summary, whose row opens its account', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('04. Convênios', { exact: true }).click();
    await page.getByText('04.01. Lançar Conta', { exact: true }).click();
    await page.locator('.orv-tab', { hasText: 'Ovl. Convênios' }).first().waitFor();
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const linha = page.locator('.orv-grid tbody tr', { hasText: 'MARIA TESTE' });
    await linha.waitFor();
    assert.match(await linha.textContent(), /INTER/);
    assert.match(await linha.textContent(), /9501/);
    assert.match(await linha.textContent(), /9900/);
    await linha.click();
    await page.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
    const conta = janela(page);
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();
    await conta.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText(/Conta\s+9900\s+salva com sucesso!/).waitFor();
    await page.getByText('.: Lançar Orvalune de Convênio').waitFor({ state: 'detached' });
    await page.locator('.orv-grid tbody tr', { hasText: 'MARIA TESTE' }).waitFor();
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
