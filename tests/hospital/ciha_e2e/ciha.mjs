// The CIHA forms in headless Chromium (hospital_ciha_e2e_server), as a new user finds them in the menu:
// "04.05 Gerar Arquivos CIHA" downloads the month's files of both layouts and "04.06. Gerar Arquivo CIHA
// Consolidado" the unit's file, each equal to the one made by hand; then "04.04. Lançar CIHA " lists an
// admission and a sheet still to bill, each opened, given its month and saved, and listed as ready.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { downloadContents, launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const abre = async (page, entrada, aba) => {
  await page.locator('.orv-menubar').getByText('04. Convênios', { exact: true }).click();
  await page.getByText(entrada, { exact: true }).click();
  await page.locator('.orv-tab', { hasText: aba }).first().waitFor();
};
const digita = async (campo, texto) => {
  await campo.click();
  await campo.press('Home');
  await campo.page().keyboard.type(texto);
};
const ok = async (page, texto) => {
  await page.getByText(texto).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.getByText(texto).waitFor({ state: 'detached' });
};
const rotulo = (page, texto) => page.getByLabel(texto, { exact: true }).and(page.locator(':visible'));
const esperado = (nome) => readFileSync(join(process.env.ORV_EXPECTED_DIR, nome));
// Clicks the button and gathers the downloads it starts.
const baixa = async (page, botao, quantos) => {
  const nomes = {};
  const todos = new Promise((resolve) => {
    page.on('download', async function recebe(d) {
      nomes[d.suggestedFilename()] = await downloadContents(d);
      if (Object.keys(nomes).length === quantos) {
        page.off('download', recebe);
        resolve();
      }
    });
  });
  await page.getByRole('button', { name: botao, exact: true }).click();
  await todos;
  return nomes;
};

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByText('Usuário: ').waitFor();

  await test('the month\'s CIHA files of both layouts are downloaded as made by hand', async () => {
    await abre(page, '04.05 Gerar Arquivos CIHA', 'Exp. CIHA');
    await digita(rotulo(page, 'Apresentação'), '102025');
    let recebidos = await baixa(page, 'Faturar e Criar Arquivo', 1);
    assert.deepEqual(Object.keys(recebidos), ['202510_CIHA01_V2_REMESSA.TXT']);
    assert.ok(recebidos['202510_CIHA01_V2_REMESSA.TXT'].equals(esperado('202510_CIHA01_V2_REMESSA.TXT')),
      'the remittance differs from the expected one');
    await ok(page, 'Arquivos de Exportação do CIH gerados com sucesso!');

    await rotulo(page, 'Versão CIHA01').selectOption('1');
    recebidos = await baixa(page, 'Faturar e Criar Arquivo', 3);
    for (const nome of ['202510_CIHA1_PACIENTES.TXT', '202510_CIHA2_INDIVIDUALIZADO.TXT', '202510_CIHA3_CONSOLIDADO.TXT'])
      assert.ok(recebidos[nome] && recebidos[nome].equals(esperado(nome)), `${nome} differs from the expected one`);
    await ok(page, 'Arquivos de Exportação do CIH gerados com sucesso!');
  });

  await test('the unit\'s consolidated file comes from its own entry', async () => {
    await abre(page, '04.06. Gerar Arquivo CIHA Consolidado', 'Exp. CIH Consolidado');
    const mes = rotulo(page, 'Apresentação');
    await digita(mes, '102025');
    // Leaving the month fills the launch dates.
    await mes.press('Tab');
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '31/10/2025'));
    const recebidos = await baixa(page, 'Faturar e Criar Arquivo', 1);
    assert.ok(recebidos['2000001202510_C.TXT'] && recebidos['2000001202510_C.TXT'].equals(esperado('2000001202510_C.TXT')),
      'the consolidated file differs from the expected one');
    await ok(page, 'Arquivo de Exportação do CIH gerado com sucesso!');
  });

  await test('an admission and a sheet to bill are given their month and listed as ready', async () => {
    await abre(page, '04.04. Lançar CIHA ', 'Lançamento CIHA');
    const datas = page.locator('.orv-panel:visible', { hasText: 'Saída (De/Até)' }).last().locator('input:visible');
    await datas.nth(0).fill('01/11/2025');
    await datas.nth(1).fill('30/11/2025');
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const grade = page.locator('.orv-grid:visible').first();
    for (const [tipo, codigo, titulo] of [['INTER', '75', 'Internações'], ['FA', '802', 'Ficha de Atendimento']]) {
      const linha = grade.locator('tbody tr', { hasText: tipo }).filter({ hasText: codigo });
      await linha.first().click();
      await grade.locator('tbody tr.orv-cur', { hasText: codigo }).waitFor();
      await page.getByRole('button', { name: 'Lançar/Abrir AIH', exact: true }).click();
      const form = page.locator('.orv-window', { hasText: `.: Lançar CIH Individualizado - ${titulo}` }).last();
      const apresentacao = form.getByLabel('Apresentação', { exact: true });
      await apresentacao.waitFor();
      await apresentacao.fill('');
      await digita(apresentacao, '112025');
      await form.getByRole('button', { name: 'Salvar', exact: true }).click();
      if (tipo === 'FA') {
        // The sheet's insurer is not the patient's: the user saves anyway.
        await page.getByText('O Convênio do atendimento e do paciente estão diferentes. Deseja gravar mesmo assim?').waitFor();
        await page.getByRole('button', { name: 'Sim', exact: true }).click();
      }
      await page.getByText(`.: Lançar CIH Individualizado - ${titulo}`).waitFor({ state: 'detached' });
      // Searched again: no longer to bill.
      await grade.locator('tbody tr', { hasText: tipo }).filter({ hasText: codigo }).waitFor({ state: 'detached' });
    }
    await rotulo(page, 'Situação').selectOption('Prontos');
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    for (const codigo of ['75', '802'])
      await grade.locator('tbody tr', { hasText: '11/2025' }).filter({ hasText: codigo }).first().waitFor();
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
