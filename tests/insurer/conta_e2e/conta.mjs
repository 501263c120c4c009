// The insurer account form in headless Chromium (insurer_conta_e2e_server): opened by a form on
// an admission account, the character of the admission picked from its list shows its text, and the
// save reports the account saved and closes the form.
import assert from 'node:assert/strict';
import { launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByRole('button', { name: 'Abrir conta', exact: true }).waitFor();

  await test('the character picked shows its text and the account saves', async () => {
    await page.getByRole('button', { name: 'Abrir conta', exact: true }).click();
    const conta = janela(page);
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();
    await conta.getByTitle('.: Pesquisa Caráter de Internação').click();
    const lista = janela(page);
    await lista.getByText('.: Pesquisa Caráter de Internação').waitFor();
    // The row made current first, as a user's eye would wait for the list to settle.
    await lista.locator('.orv-grid tbody tr').getByText('URGENCIA', { exact: true }).click();
    await lista.locator('.orv-grid tbody tr.orv-cur').getByText('URGENCIA', { exact: true }).waitFor();
    await lista.locator('.orv-grid tbody tr.orv-cur').getByText('URGENCIA', { exact: true }).dblclick();
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'URGÊNCIA'));
    assert.equal(await page.getByLabel('Caráter', { exact: true }).inputValue(), 'U');
    await page.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText(/Conta\s+9900\s+salva com sucesso!/).waitFor();
    await page.getByText('.: Lançar Orvalune de Convênio').waitFor({ state: 'detached' });
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
