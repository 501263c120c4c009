// The TISS batch form in headless Chromium (tiss_e2e_server), tried as a new user would: the menu entry,
// month and insurer, "Abrir Contas", "V4.01.00", "Gerar Arquivos"; the hospitalisation, SP/SADT,
// consultation and fees downloads validate against the published 4.01.00 schema, the closing message names
// the lot and the list comes back empty.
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

  await test('a month of an insurer leaves as one valid lot and the list comes back empty', async () => {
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
    await page.getByText('Arquivo(s) gerado(s) com sucesso!').waitFor();
    for (let i = 0; i < 50 && downloads.length < 4; ++i) await page.waitForTimeout(100);
    const nomes = downloads.map((d) => d.suggestedFilename()).sort();
    assert.equal(nomes.length, 4, nomes.join(', '));
    assert.match(nomes[0], /^TISS_124567_LOTE_\d+_CONSULTA\.XML$/);
    assert.match(nomes[1], /^TISS_124567_LOTE_\d+_HONORARIOS\.XML$/);
    assert.match(nomes[2], /^TISS_124567_LOTE_\d+_INTERNACAO\.XML$/);
    assert.match(nomes[3], /^TISS_124567_LOTE_\d+_SERVICO\.XML$/);
    const lote = nomes[0].match(/_LOTE_(\d+)_/)[1];
    const pasta = fs.mkdtempSync(path.join(os.tmpdir(), 'tiss-e2e-'));
    for (const download of downloads) {
      const nome = download.suggestedFilename();
      const arquivo = path.join(pasta, nome);
      await download.saveAs(arquivo);
      const bytes = fs.readFileSync(arquivo);
      if (nome.includes('_HONORARIOS')) {
        // The fee professional's name keeps its accents, as ISO-8859-1 bytes.
        assert.ok(bytes.includes(Buffer.from('C\xc9LIA CONCEI\xc7\xc3O', 'latin1')), 'ISO-8859-1 bytes');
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
    await page.getByText(`Lote Nº ${lote}`).waitFor();
    await page.locator('.orv-grid tbody tr', { hasText: '9401' }).waitFor({ state: 'detached' });
    fs.rmSync(pasta, { recursive: true, force: true });
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
