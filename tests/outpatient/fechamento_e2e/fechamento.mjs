// The BPA closing in headless Chromium (outpatient_fechamento_e2e_server), tried as a new user would:
// "02.03. Fechamento + Exportação BPAMAG" from the menu, the competence typed, "Somente Atual",
// "Faturar e Exportar Produção", the log and the progress, and a download equal to the file made by hand;
// then the RAAS closing in "Antiga (01.70)" of a patient whose name and phones do not fit their columns.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { downloadContents, launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByText('Usuário: ').waitFor();

  await test('the working unit is closed and its BPA file downloaded as made by hand', async () => {
    await page.locator('.orv-menubar').getByText('02. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText('02.03. Fechamento + Exportação BPAMAG', { exact: true }).click();
    await page.locator('.orv-tab', { hasText: 'Exp. BPA' }).first().waitFor();
    const gerar = page.getByRole('button', { name: 'Faturar e Exportar Produção', exact: true });
    assert.ok(await gerar.isDisabled(), 'the run waits for a competence');
    const competencia = page.getByLabel('Competência', { exact: true });
    await competencia.click();
    await competencia.press('Home');
    await page.keyboard.type('112025');
    await page.getByRole('button', { name: 'Somente Atual', exact: true }).click();
    await page.locator('.orv-grid tbody tr', { hasText: '2345678' }).first().waitFor();
    assert.ok(await gerar.isEnabled(), 'a known competence enables the run');
    const baixado = page.waitForEvent('download');
    await gerar.click();
    const download = await baixado;
    assert.equal(download.suggestedFilename(), 'PA202511_2345678.BPA');
    const recebido = await downloadContents(download);
    assert.ok(recebido.equals(readFileSync(process.env.ORV_EXPECTED)), 'the file differs from the expected one');
    await page.getByText('Fechamento e Exportação concluídos com sucesso!').waitFor();
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    const log = await page.locator('textarea').last().inputValue();
    assert.match(log, /Faturando a unidade: 1 - /);
    assert.match(log, /Exportação concluída com sucesso! Verifique os arquivos gerados!/);
    await page.getByText('Fechamento e Exportação concluídos', { exact: true }).waitFor();
    assert.ok((await page.locator('.orv-progress').count()) >= 1, 'the progress bar is shown');
  });

  await test('the RAAS closing of a long name and long phones succeeds, tells the cuts and gives the file made by hand', async () => {
    await page.locator('.orv-menubar').getByText('02. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText('02.05. Fechamento + Exportação RAAS', { exact: true }).click();
    const aba = page.locator('.orv-tab', { hasText: 'Exp. RAAS' }).first();
    await aba.waitFor();
    const forma = page.locator('.orv-form:visible').last();
    const competencia = forma.getByLabel('Competência', { exact: true });
    await competencia.click();
    await competencia.press('Home');
    await page.keyboard.type('112025');
    await forma.getByRole('button', { name: 'Somente Atual', exact: true }).click();
    await forma.getByLabel('Gerar Arquivo na Versão:', { exact: true }).selectOption({ label: 'Antiga (01.70)' });
    const baixado = page.waitForEvent('download');
    await forma.getByRole('button', { name: 'Faturar e Exportar Produção', exact: true }).click();
    const download = await baixado;
    assert.equal(download.suggestedFilename(), 'AA202511_2345678_0170.RAS');
    const recebido = await downloadContents(download);
    assert.ok(recebido.equals(readFileSync(process.env.ORV_EXPECTED_RAAS)), 'the file differs from the expected one');
    await page.getByText('Fechamento e Exportação concluídos com sucesso!').waitFor();
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    const log = await forma.locator('textarea').last().inputValue();
    const onde = 'Unidade 1 (FA, ficha 9312, paciente 9212): o campo ';
    for (const corte of [
      'CEP aceita 8 caracteres; "138700001" foi gravado como "13870000".',
      'FONE aceita 11 caracteres; "113456789012" foi gravado como "11345678901".',
      'CELULAR aceita 11 caracteres; "1198765432109" foi gravado como "11987654321".',
    ])
      assert.ok(log.includes(onde + corte + ' Corrija o cadastro do paciente.'), `the log lacks: ${corte}\n${log}`);
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
