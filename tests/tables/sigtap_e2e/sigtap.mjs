// The SIGTAP import in headless Chromium (tables_sigtap_e2e_server): with the other tab's upload dialog
// open, the CID step starts; the file is then sent from that dialog while the step waits on a locked row.
// The upload's save runs only after the step: PC whole at 81,391 rows, and the other tab's row committed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;
const pasta = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-sigtap-e2e-'));
const arquivo = path.join(pasta, 'outra-aba.txt');
fs.writeFileSync(arquivo, 'conteúdo da outra aba\n');

const visivel = (locator) => locator.filter({ visible: true }).first();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  await page.goto(`${server.url}?user=teste`);
  await page.getByRole('button', { name: 'Abrir SIGTAP', exact: true }).waitFor();
  const topo = () => page.locator('.orv-overlay .orv-window').last();

  await test("another tab's upload sent mid step is saved after the step, which stays whole", async () => {
    await page.getByRole('button', { name: 'Abrir SIGTAP', exact: true }).click();
    await page.locator('.orv-tab.orv-active', { hasText: 'SIGTAP' }).waitFor();
    const iniciar = page.getByRole('button', { name: 'Iniciar', exact: true });
    await iniciar.waitFor();
    await page.getByRole('button', { name: 'Abrir outra', exact: true }).click();
    await page.locator('.orv-tab.orv-active', { hasText: 'Outra aba' }).waitFor();
    await visivel(page.getByRole('button', { name: 'Enviar', exact: true })).click();
    const envio = page.locator('.orv-upload');
    await envio.waitFor();
    // The other tab's dialog stays open over the page; the SIGTAP tab's Iniciar is pressed under it.
    await page.locator('.orv-tab', { hasText: 'SIGTAP' }).dispatchEvent('click');
    await page.locator('.orv-tab.orv-active', { hasText: 'SIGTAP' }).waitFor();
    await iniciar.dispatchEvent('click');
    await topo().getByText('Confirma Atualização da Tabela Unificada?').waitFor();
    await topo().getByRole('button', { name: 'Sim', exact: true }).click();
    await page.getByText('Compatibilidade de Procedimento X CID', { exact: true }).first().waitFor();
    // The step waits on the locked row until the file has arrived.
    await envio.locator('input[type=file]').setInputFiles(arquivo);
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    await envio.waitFor({ state: 'detached' });
    // The run's closing message: its success, or the step's failure.
    const fim = page.locator('.orv-overlay .orv-window', { hasText: /Atualização Realizada com Sucesso!|Erro na etapa/ }).last();
    await fim.waitFor({ timeout: 120000 });
    assert.match(await fim.textContent(), /Atualização Realizada com Sucesso!/);
    await fim.getByRole('button', { name: 'OK', exact: true }).click();
    await page.locator('.orv-tab', { hasText: 'Outra aba' }).click();
    await visivel(page.getByText(/^(depois|durante):/)).waitFor();
    assert.equal(await visivel(page.getByText(/^(depois|durante):/)).textContent(), 'depois:0 PC:81391');
  });
} finally {
  await browser.close();
  if (server) await server.stop();
  fs.rmSync(pasta, { recursive: true, force: true });
}
process.exit(finish());
