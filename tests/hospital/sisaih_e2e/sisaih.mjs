// The hospital forms in headless Chromium (hospital_sisaih_e2e_server), as a new user finds them in the
// menu: "03.04. Gerar Arquivo SISAIH" downloads the month's file, equal to the one made by hand, and a
// month whose patient's phone carries the country code, telling the cut; two AIHs
// are marked and re-presented; the month is revalued and its log read; the summary list is searched, and
// its "Espelho da AIH" opens the mirror filled, printing only at "Imprimir" and closing after it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { downloadContents, launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const abre = async (page, entrada, aba) => {
  await page.locator('.orv-menubar').getByText('03. Hospitalar-SUS', { exact: true }).click();
  await page.getByText(entrada, { exact: true }).click();
  await page.locator('.orv-tab', { hasText: aba }).first().waitFor();
};
const mes = async (page, rotulo, texto) => {
  const campo = page.getByLabel(rotulo, { exact: true }).and(page.locator(':visible'));
  await campo.click();
  await campo.press('Home');
  await page.keyboard.type(texto);
};
const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();
// The bytes of the PDF the preview shows.
const pdfMostrado = async (page) => {
  const visor = page.locator('iframe.orv-frame').last();
  await visor.waitFor();
  return Buffer.from(await visor.evaluate(async (f) => {
    const r = await fetch(f.getAttribute('src'));
    return Array.from(new Uint8Array(await r.arrayBuffer()));
  }));
};
const temPdftotext = (() => {
  try {
    execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
})();
const ok = async (page, texto) => {
  await page.getByText(texto).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
};

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByText('Usuário: ').waitFor();

  await test('the month\'s SISAIH01 file is downloaded as made by hand', async () => {
    await abre(page, '03.04. Gerar Arquivo SISAIH', 'Exp. AIH');
    await mes(page, 'Apresentação', '102025');
    await page.getByText('Prof. Solicitante = Prof. Responsável na Exportação').click();
    await page.getByLabel('Justificativa Padrão para os Pacientes sem CNS informado').fill('PACIENTE SEM DOCUMENTO');
    const baixado = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Faturar e Criar Arquivo', exact: true }).click();
    const download = await baixado;
    assert.equal(download.suggestedFilename(), 'AIH202510.TXT');
    const recebido = await downloadContents(download);
    assert.ok(recebido.equals(readFileSync(process.env.ORV_EXPECTED)), 'the file differs from the expected one');
    await ok(page, 'Arquivo de Exportação do SISAIH gerado com sucesso!');
  });

  await test('a phone with the country code is cut and told, and the file still downloaded', async () => {
    await abre(page, '03.04. Gerar Arquivo SISAIH', 'Exp. AIH');
    // The month of the first run is still there: cleared before typing.
    const campo = page.getByLabel('Apresentação', { exact: true }).and(page.locator(':visible'));
    await campo.click();
    await campo.press('Control+a');
    await campo.press('Backspace');
    await mes(page, 'Apresentação', '112025');
    const baixado = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Faturar e Criar Arquivo', exact: true }).click();
    const download = await baixado;
    assert.equal(download.suggestedFilename(), 'AIH202511.TXT');
    const registro = (await downloadContents(download)).toString('latin1').split('\r\n')[0];
    assert.equal(registro.substring(1529, 1540), '55163333444');
    await ok(page, 'Arquivo de Exportação do SISAIH gerado com sucesso!');
    const aviso =
      'AIH 3525100000055 (internação 40): FONE com 13 posições, o campo tem 11; gravadas as 11 primeiras.';
    await page.waitForFunction((t) => [...document.querySelectorAll('textarea')].some((a) => a.value === t), aviso);
  });

  await test('two marked AIHs are re-presented in the next month', async () => {
    await abre(page, '03.02. Reapresentar AIH\'s', 'Reapresentar AIHs');
    await mes(page, 'Apresentação', '102025');
    await page.getByRole('button', { name: 'Abrir AIH(s)', exact: true }).click();
    await page.getByText('AIH(s) apresentada(s): 4').waitFor();
    for (const aih of ['3525100000022', '3525100000033']) {
      // The row made current first, as a user's eye would wait for the list to settle.
      await page.locator('.orv-grid tbody tr', { hasText: aih }).click();
      await page.locator('.orv-grid tbody tr.orv-cur', { hasText: aih }).waitFor();
      await page.locator('.orv-grid tbody tr.orv-cur', { hasText: aih }).dblclick();
      await page.locator('.orv-grid tbody tr', { hasText: aih }).locator('img[src*="/marcado.svg"]').waitFor();
    }
    await mes(page, 'Reapresentação', '112025');
    await page.getByRole('button', { name: 'Reapresentar AIH(s) Selecionada(s)', exact: true }).click();
    await page.getByText('Confirma Reapresentação da(s) AIH(s) selecionada(s) para o mês 11/2025?').waitFor();
    await page.getByRole('button', { name: 'Sim', exact: true }).click();
    // The copies' code lookups warn of the codes this database's tables lack; the run ends with its message.
    await page.getByText('AIH(s) reapresentada(s) com sucesso!').waitFor();
    const botoes = page.getByRole('button', { name: 'OK', exact: true });
    for (let n = await botoes.count(); n > 0; n = await botoes.count()) {
      await botoes.nth(n - 1).click();
      await page.waitForFunction(
        (k) => [...document.querySelectorAll('button')].filter((b) => b.textContent === 'OK').length < k, n);
    }
    const linhas = page.locator('.orv-grid tbody tr', { hasText: 'Ok! AIH Reapresentada...' });
    await linhas.nth(1).waitFor();
    assert.equal(await linhas.count(), 2);
  });

  await test('the month is revalued and the log tells each admission', async () => {
    await abre(page, '03.03. Atualizar Valores das AIH\'s Lançadas', 'Recalcular Valores AIH');
    await mes(page, 'Mês de Apresentação:', '102025');
    await page.getByRole('button', { name: 'Atualizar', exact: true }).click();
    const log = page.locator('textarea:visible');
    await page.waitForFunction(() => [...document.querySelectorAll('textarea')].some((t) => t.value.includes('---> Finalizado em')));
    const texto = await log.inputValue();
    for (const linha of ['Internação: 12   AIH: 3525100000011  -> OK ', 'Total de Internações atualizadas: 5'])
      assert.ok(texto.includes(linha), `${linha} not in the log:\n${texto}`);
  });
  await test('the summary list finds an admission by its code', async () => {
    await abre(page, '03.01. Lançar AIH\'s', 'Ovl. Internações');
    await page.getByLabel('Internação', { exact: true }).and(page.locator(':visible')).fill('12');
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const linha = page.locator('.orv-grid:visible tbody tr', { hasText: '3525100000011' });
    await linha.waitFor();
    assert.match(await linha.textContent(), /JOSÉFA DA SILVA/);
    assert.equal(await page.locator('.orv-grid:visible tbody tr').count(), 1);
  });

  await test('the summary\'s AIH mirror opens filled, prints at "Imprimir" and closes', async () => {
    // The summary list still shows admission 12 of 10/2025.
    const titulo = '.: Espelho da AIH com Medicamentos';
    const abreEspelho = async () => {
      await page.locator('.orv-grid:visible tbody tr', { hasText: '3525100000011' }).click();
      await page.getByRole('button', { name: 'Espelho da AIH', exact: true }).click();
      const form = janela(page);
      await form.getByText(titulo).waitFor();
      assert.equal(await form.getByLabel('Competência/Apresentação', { exact: true }).inputValue(), '10/2025');
      // The admission's box sits in the frame titled "Internação".
      const caixas = await form.locator('input').evaluateAll((l) => l.map((i) => i.value));
      assert.ok(caixas.includes('12'), `no box holds the admission: ${caixas}`);
      return form;
    };
    let form = await abreEspelho();
    // Nothing is printed before the user asks.
    await page.waitForTimeout(1500);
    assert.equal(await page.locator('iframe.orv-frame').count(), 0, 'a PDF before "Imprimir"');
    assert.equal(await form.getByText(titulo).count(), 1);
    await form.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const pdf = await pdfMostrado(page);
    assert.equal(pdf.subarray(0, 5).toString('latin1'), '%PDF-');
    if (temPdftotext) {
      const dir = mkdtempSync(path.join(os.tmpdir(), 'orv-espelho-'));
      writeFileSync(path.join(dir, 'espelho.pdf'), pdf);
      const texto = execFileSync('pdftotext', ['-layout', path.join(dir, 'espelho.pdf'), '-']).toString();
      assert.match(texto.replace(/[ \t]+/g, ' '), /AIH: 3525100000011/);
    }
    // The preview closed, the mirror closes too.
    await janela(page).getByRole('button', { name: 'Sair', exact: true }).click();
    await page.locator('iframe.orv-frame').waitFor({ state: 'detached' });
    await page.getByText(titulo).waitFor({ state: 'detached' });

    // A month without the admission: the message, and the mirror closes.
    form = await abreEspelho();
    const mesEspelho = form.getByLabel('Competência/Apresentação', { exact: true });
    await mesEspelho.click();
    await mesEspelho.press('Control+a');
    await mesEspelho.press('Backspace');
    await mesEspelho.press('Home');
    await page.keyboard.type('092025');
    assert.equal(await mesEspelho.inputValue(), '09/2025');
    await form.getByRole('button', { name: 'Imprimir', exact: true }).click();
    await ok(page, 'Não há dados para impressão');
    await page.getByText(titulo).waitFor({ state: 'detached' });
    assert.equal(await page.locator('iframe.orv-frame').count(), 0);
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
