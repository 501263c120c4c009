// The household register in headless Chromium (patients_domicilio_e2e_server): opened on ANA's household,
// "Alterar", BRUNO added through the patient search, marked family head with F4 and saved; opened again,
// his row is drawn teal and the household's head is his number.
import assert from 'node:assert/strict';
import { launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();
const TEAL = 'rgb(0, 128, 128)';

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByRole('button', { name: 'Família', exact: true }).waitFor();

  await test('a member added through the patient search and marked head is saved as the family head', async () => {
    await page.getByRole('button', { name: 'Família', exact: true }).click();
    const form = janela(page);
    await form.getByText('.: Manutenção de Famílias').waitFor();
    await form.getByRole('button', { name: 'Alterar', exact: true }).click();
    await form.getByText('.: Integrantes ::.', { exact: true }).click();
    await form.getByText('ANA FLORES', { exact: true }).waitFor();
    await form.getByRole('button', { name: '[Insert] - Incluir', exact: true }).click();

    const busca = janela(page);
    await busca.getByText('Localizando Pacientes').waitFor();
    await busca.locator('select').first().selectOption({ label: 'Matrícula' });
    const texto = busca.locator('input[type="text"]').first();
    await texto.click();
    await page.keyboard.type('9520');
    await page.keyboard.press('Enter');
    await busca.getByText('BRUNO NOVO', { exact: true }).waitFor();
    await busca.getByRole('button', { name: 'Ok', exact: true }).click();

    const cadastro = janela(page);
    await cadastro.getByText('.: Manutenção de Famílias').waitFor();
    await cadastro.getByText('BRUNO NOVO', { exact: true }).click();
    await cadastro.getByRole('button', { name: '[F4] - Responsável', exact: true }).click();
    await cadastro.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('Alterações Salvas com sucesso!').waitFor();
    await page.getByRole('button', { name: 'OK', exact: true }).last().click();
    await janela(page).getByRole('button', { name: 'Sair', exact: true }).click();

    await page.getByRole('button', { name: 'Família', exact: true }).click();
    const reaberto = janela(page);
    await reaberto.getByText('.: Manutenção de Famílias').waitFor();
    await reaberto.locator('.orv-tab-caption', { hasText: 'Visualizar' }).click();
    await reaberto.getByText('.: Integrantes ::.', { exact: true }).click();
    const linha = reaberto.locator('.orv-grid tbody tr', { hasText: 'BRUNO NOVO' });
    await linha.waitFor();
    await page.waitForFunction(
      ([cor]) => [...document.querySelectorAll('.orv-grid tbody tr')].some(
        (tr) => tr.textContent.includes('BRUNO NOVO') && getComputedStyle(tr).backgroundColor === cor),
      [TEAL]);
    const ana = reaberto.locator('.orv-grid tbody tr', { hasText: 'ANA FLORES' });
    assert.notEqual(await ana.evaluate((tr) => getComputedStyle(tr).backgroundColor), TEAL);
    await reaberto.getByRole('button', { name: 'Sair', exact: true }).click();

    await page.getByRole('button', { name: 'Conferir', exact: true }).click();
    await page.getByText('Responsável 9520', { exact: true }).waitFor();
  });
} finally {
  await browser.close();
  if (server) server.proc.stdin.end();
}
process.exit(finish());
