// The procedure register in headless Chromium (tables_procedimento_e2e_server): a unified-table procedure
// found by its code gets a new description and a new price in the working unit, is saved, and a new
// session's register shows both.
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const visivel = (locator) => locator.filter({ visible: true }).first();

// Opens the register and lists the unified procedure 0301010072.
async function abreProcedimento(page) {
  await page.getByRole('button', { name: 'Cadastro de Procedimentos', exact: true }).click();
  const cadastro = page.locator('.orv-window', { hasText: '.: Cadastro de Procedimentos' }).last();
  await visivel(cadastro.locator('select')).selectOption('UNIFICADA');
  await visivel(cadastro.getByLabel('Código', { exact: true })).fill('0301010072');
  await cadastro.getByRole('button', { name: 'Pesquisa', exact: true }).click();
  await cadastro.locator('.orv-grid tbody tr').getByText('0301010072', { exact: true }).waitFor();
  assert.equal(await cadastro.locator('.orv-grid tbody tr').filter({ visible: true }).count(), 1);
  return cadastro;
}

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByRole('button', { name: 'Cadastro de Procedimentos', exact: true }).waitFor();

  await test('a unified procedure keeps its new description and unit price after reloading', async () => {
    let cadastro = await abreProcedimento(page);
    await cadastro.getByRole('button', { name: 'Alterar', exact: true }).click();
    const descricao = visivel(cadastro.getByLabel('Descrição', { exact: true }));
    await descricao.waitFor();
    assert.equal(await descricao.inputValue(), 'CONSULTA MEDICA EM ATENCAO ESPECIALIZADA');
    await descricao.fill('CONSULTA MEDICA REVISADA');
    await descricao.press('Tab');
    await cadastro.getByText('Especial', { exact: true }).click();
    const unidade = visivel(cadastro.getByLabel('Valor III (Unidade)', { exact: true }));
    await unidade.waitFor();
    assert.equal(await unidade.inputValue(), '7');
    await unidade.fill('12,34');
    await unidade.press('Tab');
    await cadastro.getByRole('button', { name: 'Salvar', exact: true }).click();
    const aviso = page.locator('.orv-overlay.orv-modeless .orv-window', { hasText: 'Registro salvo com sucesso!' });
    await aviso.waitFor();
    await aviso.getByRole('button', { name: 'OK', exact: true }).click();
    await aviso.waitFor({ state: 'detached' });

    // A new browser context: a session of its own reads the register again from the database.
    const outra = await (await browser.newContext()).newPage();
    outra.setDefaultTimeout(15000);
    await outra.goto(`${server.url}?user=teste`);
    await outra.getByRole('button', { name: 'Cadastro de Procedimentos', exact: true }).waitFor();
    cadastro = await abreProcedimento(outra);
    const linha = cadastro.locator('.orv-grid tbody tr').filter({ hasText: '0301010072' });
    await linha.getByText('CONSULTA MEDICA REVISADA', { exact: true }).waitFor();
    await linha.getByText('12,34', { exact: true }).waitFor();
    await cadastro.getByRole('button', { name: 'Alterar', exact: true }).click();
    const relida = visivel(cadastro.getByLabel('Descrição', { exact: true }));
    await relida.waitFor();
    assert.equal(await relida.inputValue(), 'CONSULTA MEDICA REVISADA');
    await cadastro.getByText('Especial', { exact: true }).click();
    assert.equal(await visivel(cadastro.getByLabel('Valor III (Unidade)', { exact: true })).inputValue(), '12,34');
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
