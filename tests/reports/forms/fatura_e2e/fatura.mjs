// The outpatient invoice in headless Chromium (reports_forms_fatura_e2e_server), as a new user would:
// "05.01.01. Fatura" from the menu, the competence typed, the unit grid filled, unit 2 unticked,
// "Imprimir", and the PDF shown holds unit 1's total alone.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { SKIP, launchBrowser, runner, startServer } from '../../../support/browser.mjs';

try {
  execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
} catch {
  console.log('pdftotext is missing');
  process.exit(SKIP);
}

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
  await page.getByText('Usuário: ').waitFor();

  await test('the invoice of the ticked unit is printed from the menu', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('05. Relatórios', { exact: true }).click();
    await page.getByText('05.01. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText('05.01.01. Fatura', { exact: true }).click();
    const form = janela(page);
    await form.getByText('.: Emissão de Fatura Ambulatorial-SUS').waitFor();
    const competencia = form.getByLabel('Competência/Apresentação', { exact: true });
    await competencia.click();
    await competencia.pressSequentially('012025');
    await competencia.press('Tab');
    const linha2 = form.locator('.orv-grid tbody tr', { hasText: 'UBS JARDIM DAS FLORES' });
    await linha2.waitFor();
    await form.locator('.orv-grid tbody tr', { hasText: 'HOSPITAL MUNICIPAL' }).waitFor();
    // The tick is the first cell of the row.
    await linha2.locator('td').first().click();
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-grid tbody tr')]
      .some((tr) => tr.textContent.includes('UBS JARDIM') && tr.querySelector('img[src*="desmarcado"]')));
    await form.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const visor = page.locator('iframe.orv-frame').last();
    await visor.waitFor();
    const bytes = await visor.evaluate(async (f) => {
      const r = await fetch(f.getAttribute('src'));
      return Array.from(new Uint8Array(await r.arrayBuffer()));
    });
    const dir = mkdtempSync(path.join(os.tmpdir(), 'orv-fatura-'));
    const pdf = path.join(dir, 'fatura.pdf');
    writeFileSync(pdf, Buffer.from(bytes));
    const texto = execFileSync('pdftotext', ['-layout', pdf, '-']).toString().replace(/[ \t]+/g, ' ');
    assert.match(texto, /PRODUÇÃO CONSOLIDADA/);
    assert.match(texto, /TOTAL GERAL 56,85/);
    assert.doesNotMatch(texto, /225125 050/);
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
