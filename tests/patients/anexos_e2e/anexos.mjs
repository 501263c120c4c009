// A patient's documents in headless Chromium: a PNG and a PDF uploaded through "Carregar" and saved,
// each shown from the list (the picture on the image page, the PDF in the viewer), then one deleted.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const work = mkdtempSync(path.join(os.tmpdir(), 'orv-anexos-e2e-'));
const png = path.join(work, 'identidade.png');
// A 1 x 1 picture.
writeFileSync(png, Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64'));
const pdf = path.join(work, 'exame.pdf');
writeFileSync(pdf, '%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n');

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const janela = page.locator('.orv-window', { hasText: 'Documentos Anexos do Paciente' });
  const linhas = janela.locator('.orv-grid tbody tr');
  const imagem = janela.locator('img.orv-image');
  const visor = janela.locator('iframe.orv-frame');
  const botao = (nome) => janela.getByRole('button', { name: nome, exact: true });
  const aba = (nome) => janela.locator('.orv-tab', { hasText: nome });

  async function mensagem(texto) {
    const caixa = page.locator('.orv-window', { hasText: texto }).last();
    await caixa.waitFor();
    await caixa.getByRole('button', { name: 'OK', exact: true }).click();
    await caixa.waitFor({ state: 'detached' });
  }

  const ocioso = () => page.waitForFunction(() => !document.body.classList.contains('orv-busy'));

  async function insere(tipo, observacao, arquivo) {
    await botao('Inserir').click();
    await ocioso();
    await janela.locator('select').first().selectOption({ label: tipo });
    await janela.getByLabel('Observação').fill(observacao);
    await botao('Carregar').click();
    const envio = page.locator('.orv-upload');
    await envio.locator('input[type=file]').setInputFiles(arquivo);
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    await envio.waitFor({ state: 'detached' });
    await botao('Salvar').click();
    await mensagem('Registro salvo com sucesso!');
  }

  // The row of the list with `texto`, clicked; then the record's page.
  async function mostra(texto) {
    await aba('Cadastro').click();
    await linhas.filter({ hasText: texto }).click();
    await aba('Visualizar').click();
  }

  // The picture shown, loaded and decoded by the browser.
  const figura = () => imagem.evaluate(async (img) => {
    if (!img.complete) await new Promise((ok) => img.addEventListener('load', ok, { once: true }));
    return img.naturalWidth;
  });
  const pdfMostrado = () => visor.evaluate(async (f) => (await fetch(f.getAttribute('src'))).text());

  await test('a PNG and a PDF uploaded for the patient are listed after their saves', async () => {
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Anexos', exact: true }).click();
    await janela.waitFor();
    assert.equal(await janela.getByLabel('Matrícula').inputValue(), '9601');
    assert.equal(await linhas.count(), 0);
    await insere('DOCUMENTO DE IDENTIDADE', 'FRENTE DO RG', png);
    await linhas.first().waitFor({ state: 'attached' });
    await insere('EXAME', 'HEMOGRAMA', pdf);
    await linhas.nth(1).waitFor({ state: 'attached' });
    assert.deepEqual(await linhas.evaluateAll((tr) => tr.map((r) => r.cells[1].textContent)),
      ['DOCUMENTO DE IDENTIDADE', 'EXAME']);
  });

  await test('each row shows its own file: the picture, then the PDF in the viewer', async () => {
    await mostra('FRENTE DO RG');
    await imagem.waitFor();
    assert.equal(await figura(), 1);
    assert.equal(await visor.isVisible(), false);
    await mostra('HEMOGRAMA');
    await visor.waitFor();
    assert.match(await pdfMostrado(), /^%PDF-1\.4\n1 0 obj/);
    assert.equal(await imagem.isVisible(), false);
    await mostra('FRENTE DO RG');
    await imagem.waitFor();
    assert.equal(await figura(), 1);
  });

  await test('a deleted document leaves the list, the other stays', async () => {
    await aba('Cadastro').click();
    await linhas.filter({ hasText: 'HEMOGRAMA' }).click();
    await botao('Excluir').click();
    const pergunta = page.locator('.orv-window', { hasText: 'Deseja excluir o documento anexado' }).last();
    await pergunta.waitFor();
    await pergunta.getByRole('button', { name: 'Sim', exact: true }).click();
    await linhas.filter({ hasText: 'HEMOGRAMA' }).waitFor({ state: 'detached' });
    assert.deepEqual(await linhas.evaluateAll((tr) => tr.map((r) => r.cells[2].textContent)), ['FRENTE DO RG']);
    await mostra('FRENTE DO RG');
    await imagem.waitFor();
    assert.equal(await figura(), 1);
  });
} finally {
  await browser.close();
  if (server) await server.stop();
  rmSync(work, { recursive: true, force: true });
}
process.exit(finish());
