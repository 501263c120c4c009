// The TISS batch form in headless Chromium (tiss_e2e_server), tried as a new user would: the menu entry,
// month and insurer, "Abrir Contas", "V4.01.00", "Gerar Arquivos"; the account without a card is listed,
// the hospitalisation, SP/SADT, consultation and fees downloads validate against the published 4.01.00
// schema, each with a lot of its own that the closing message names, and the grid keeps the refused one.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;
const fixtures = process.env.ORVALUNE_FIXTURES ||
  path.join(process.env.ORVALUNE_SOURCE || '.', '..', 'shared', 'fixtures');

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByText('Usuário: ').waitFor();

  await test('an account without a card is listed and stays; the others leave in valid files, one lot each', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('04. Convênios', { exact: true }).click();
    await page.getByText('04.02. Gerar Arquivos TISS', { exact: true }).click();
    await page.locator('.orv-tab', { hasText: 'Gera Guia TISS' }).first().waitFor();
    await page.getByLabel('Apresentação', { exact: true }).fill('03/2025');
    await page.getByLabel('Convênio', { exact: true }).fill('940');
    await page.getByRole('button', { name: 'Abrir Contas', exact: true }).click();
    await page.locator('.orv-grid tbody tr', { hasText: '9401' }).waitFor();
    await page.getByText(/Exibindo 1 - \d+ de 5/).waitFor();
    await page.getByLabel('Versão TISS:', { exact: true }).selectOption({ label: 'V4.01.00' });
    const downloads = [];
    page.on('download', (d) => downloads.push(d));
    await page.getByRole('button', { name: 'Gerar Arquivos', exact: true }).click();

    // The list of accounts not sent names the one without a card.
    await page.getByText('Contas não enviadas. Corrija as contas abaixo:').waitFor();
    const linha = page.locator('.orv-grid tbody tr', { hasText: 'numeroCarteira' });
    await linha.waitFor();
    assert.match(await linha.innerText(), /9402/);
    assert.match(await linha.innerText(), /número da carteira do beneficiário não informado\./);
    await page.getByRole('button', { name: 'Fechar', exact: true }).click();

    const mensagem = page.getByText(/Arquivos gerados com sucesso!/);
    await mensagem.waitFor();
    for (let i = 0; i < 50 && downloads.length < 4; ++i) await page.waitForTimeout(100);
    const nomes = downloads.map((d) => d.suggestedFilename()).sort((x, y) => x.replace(/_LOTE_\d+/, '').localeCompare(y.replace(/_LOTE_\d+/, '')));
    assert.equal(nomes.length, 4, nomes.join(', '));
    assert.match(nomes[0], /^TISS_124567_LOTE_\d+_CONSULTA\.XML$/);
    assert.match(nomes[1], /^TISS_124567_LOTE_\d+_HONORARIOS\.XML$/);
    assert.match(nomes[2], /^TISS_124567_LOTE_\d+_INTERNACAO\.XML$/);
    assert.match(nomes[3], /^TISS_124567_LOTE_\d+_SERVICO\.XML$/);
    // Each message its own lot, every one named in the closing message.
    const lotes = nomes.map((n) => n.match(/_LOTE_(\d+)_/)[1]);
    assert.equal(new Set(lotes).size, 4, lotes.join(', '));
    const texto = await mensagem.innerText();
    for (const lote of lotes) assert.match(texto, new RegExp(`\\b${lote}\\b`), texto);
    const pasta = fs.mkdtempSync(path.join(os.tmpdir(), 'tiss-e2e-'));
    for (const download of downloads) {
      const nome = download.suggestedFilename();
      const arquivo = path.join(pasta, nome);
      await download.saveAs(arquivo);
      const bytes = fs.readFileSync(arquivo);
      assert.ok(bytes.every((b) => b < 0x80), `${nome}: ASCII bytes`);
      assert.ok(!bytes.includes(Buffer.from('9402')), `${nome}: no guide of the account without a card`);
      if (nome.includes('_HONORARIOS')) {
        // The fee professional's name with its accents made plain.
        assert.ok(bytes.includes(Buffer.from('DRA CELIA CONCEICAO')), 'plain name');
      }
      if (nome.includes('_CONSULTA')) {
        // The sheet of the fee professional goes in its consultation guide.
        assert.ok(bytes.includes(Buffer.from('<ans:numeroGuiaPrestador>9403</ans:numeroGuiaPrestador>')), 'sheet 9403');
      }
      if (nome.includes('_INTERNACAO')) {
        assert.ok(bytes.includes(Buffer.from('<ans:valorTotalGeral>500.00</ans:valorTotalGeral>')), 'summary total');
      }
      if (nome.includes('_SERVICO')) {
        assert.ok(bytes.includes(Buffer.from('<ans:codigoProcedimento>40301010</ans:codigoProcedimento>')), 'exam');
      }
      if (fs.existsSync(path.join(fixtures, 'tiss-xsd'))) {
        execFileSync('xmllint', ['--nonet', '--noout', '--schema',
          path.join(fixtures, 'tiss-xsd', 'tissV4_01_00.xsd'), arquivo], { stdio: 'pipe' });
      } else {
        console.log(`no fixtures folder at ${fixtures}: the download is not checked against the schema`);
      }
    }
    // The grid keeps the refused account alone.
    await page.locator('.orv-grid tbody tr', { hasText: '9401' }).waitFor({ state: 'detached' });
    await page.locator('.orv-grid tbody tr', { hasText: '9402' }).waitFor();
    fs.rmSync(pasta, { recursive: true, force: true });
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
