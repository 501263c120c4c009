// The street lookup in headless Chromium (tables_logradouro_e2e_server): "Novo" opens the street
// register for one street, the typed postal code is looked up on leaving the edit, the save closes the
// register, the lookup lists the new street and "Ok" hands its code to the form.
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
  await page.getByRole('button', { name: 'Pesquisar logradouro', exact: true }).waitFor();

  await test('a street entered by its postal code from the lookup is listed and returned', async () => {
    await page.getByRole('button', { name: 'Pesquisar logradouro', exact: true }).click();
    const pesquisa = janela(page);
    await pesquisa.getByText('Localizando Logradouros').waitFor();
    await pesquisa.getByRole('button', { name: 'Novo', exact: true }).click();

    const cadastro = janela(page);
    await cadastro.getByText('.: Cadastro de Logradouros').waitFor();
    const cep = cadastro.locator('input:visible').first();
    await cep.click();
    await page.keyboard.type('01001000');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-window input')].some((i) => i.value === 'PRACA DA SE'));
    await cadastro.getByRole('button', { name: 'Salvar', exact: true }).click();
    const aviso = page.locator('.orv-overlay.orv-modeless .orv-window', { hasText: 'Registro salvo com sucesso!' });
    await aviso.waitFor();
    await aviso.getByRole('button', { name: 'OK', exact: true }).click();
    await aviso.waitFor({ state: 'detached' });
    await page.locator('.orv-window').getByText('.: Cadastro de Logradouros').waitFor({ state: 'detached' });

    const lista = janela(page);
    await lista.locator('.orv-grid tbody tr').getByText('PRACA DA SE', { exact: true }).click();
    await lista.getByRole('button', { name: 'Ok', exact: true }).click();
    await page.locator('.orv-overlay.orv-modal').waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '1001000'));
    assert.equal(await page.getByLabel('Logradouro escolhido', { exact: true }).inputValue(), '1001000');
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
