// The layout manager in headless Chromium: a test report form's "Layout" button opens it on one stored
// layout; the layout is copied, marked default and renamed, exported as a package that is downloaded,
// the package is uploaded back as a new layout, Esc cancels the import's question and leaves the delete's
// yes/no question open, a refused upload shows its error, a layout is deleted, and the link opens the layout tool's download in a window of 600 by 300.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

// The maker's download server, standing in for the layout tool's address.
const pedidos = [];
const downloads = createServer((req, res) => {
  pedidos.push(req.url);
  res.setHeader('Content-Type', 'text/html');
  res.end('<html><body>ferramenta</body></html>');
});
await new Promise((resolve) => downloads.listen(0, '127.0.0.1', resolve));
const downloadsUrl = `http://127.0.0.1:${downloads.address().port}`;

const work = mkdtempSync(path.join(tmpdir(), 'orv-gerenciador-e2e-'));
const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer(process.env.ORV_E2E_SERVER, [downloadsUrl]);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const gerenciador = page.locator('.orv-overlay.orv-modal .orv-window', { hasText: 'Gerenciador de Relatórios' });
  // The modal window above the manager: a question or the upload dialog.
  const topo = () => page.locator('.orv-overlay.orv-modal').last().locator('.orv-window');
  const linha = (descricao) => gerenciador.getByRole('row', { name: descricao, exact: true });
  const descricoes = async () => gerenciador.locator('.orv-grid tbody tr td:first-child').allTextContents();
  const opcao = async (item) => {
    await gerenciador.getByRole('button', { name: 'Opções', exact: true }).click();
    await gerenciador.locator('.orv-mi', { hasText: item }).click();
  };
  const responde = async (texto) => {
    const janela = topo();
    await janela.locator('input').fill(texto);
    await janela.getByRole('button', { name: 'OK', exact: true }).click();
  };
  // A message box (it does not hold the handler up), closed with "OK".
  const mensagem = async (texto) => {
    const janela = page.locator('.orv-overlay.orv-modeless .orv-window', { hasText: texto });
    await janela.waitFor();
    await janela.getByRole('button', { name: 'OK', exact: true }).click();
    await janela.waitFor({ state: 'detached' });
  };
  const aviso = (texto) => page.locator('.humane-libnotify', { hasText: texto }).waitFor();

  await test('the form\'s "Layout" button opens the manager on the stored layout', async () => {
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Layout', exact: true }).click();
    await linha('ALFA').waitFor();
    assert.deepEqual(await descricoes(), ['ALFA']);
  });

  await test('a copy is listed, marked default and renamed', async () => {
    await opcao('Copiar');
    await responde('Copia do Alfa');
    await aviso('Layout copiado com Sucesso!');
    await linha('COPIA DO ALFA').waitFor();
    assert.deepEqual(await descricoes(), ['ALFA', 'COPIA DO ALFA']);
    const figura = (descricao) => linha(descricao).locator('img').getAttribute('src');
    assert.match(await figura('COPIA DO ALFA'), /desmarcado\.svg$/);
    await linha('COPIA DO ALFA').locator('td').first().click();
    await gerenciador.getByRole('button', { name: 'Padrão', exact: true }).click();
    await linha('COPIA DO ALFA').locator('img[src$="/marcado.svg"]').waitFor();
    assert.match(await figura('ALFA'), /desmarcado\.svg$/);
    await opcao('Renomear');
    await responde('Beta');
    await aviso('Layout renomeado com sucesso.');
    await linha('BETA').waitFor();
    assert.deepEqual(await descricoes(), ['ALFA', 'BETA']);
  });

  let pacote = '';
  await test('the selected layout is exported as a package the browser downloads', async () => {
    const [download] = await Promise.all([page.waitForEvent('download'), opcao('Exportar layout para alterações')]);
    assert.match(download.suggestedFilename(), /^Report-\d{6}\.\d{3}\.7z$/);
    pacote = path.join(work, download.suggestedFilename());
    await download.saveAs(pacote);
    assert.equal(readFileSync(pacote).subarray(0, 6).toString('hex'), '377abcaf271c');
  });

  await test('the package uploaded back is stored as a new layout', async () => {
    await opcao('Importar layout alterado');
    await topo().locator('.orv-form-title', { hasText: 'Carregar Layout' }).waitFor();
    assert.equal(await topo().locator('textarea').inputValue(),
      'Deseja substituir o relatório selecionado ou adicionar um novo?');
    await topo().getByRole('button', { name: 'Novo', exact: true }).click();
    const envio = page.locator('.orv-upload');
    await envio.locator('input[type=file]').setInputFiles(pacote);
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    await topo().getByText('Informe um nome para o Modelo:').waitFor();
    await responde('Importado');
    await mensagem('Modelo importado com Sucesso!!!');
    await linha('IMPORTADO').waitFor();
    assert.deepEqual(await descricoes(), ['ALFA', 'BETA', 'IMPORTADO']);
  });

  // Esc answers a question as its "Cancelar" does; a question without one stays until it is answered.
  await test('Esc cancels the import\'s question and leaves a yes/no question open', async () => {
    await opcao('Importar layout alterado');
    const pergunta = page.locator('.orv-overlay.orv-modal .orv-window', { has: page.locator('.orv-form-title', { hasText: 'Carregar Layout' }) });
    await pergunta.waitFor();
    await pergunta.getByRole('button', { name: 'Novo', exact: true }).focus();
    await page.keyboard.press('Escape');
    await pergunta.waitFor({ state: 'detached', timeout: 5000 }).catch(() => assert.fail('Esc não fechou "Carregar Layout"'));
    await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    assert.equal(await page.locator('.orv-upload').count(), 0, 'Esc abriu o envio');
    assert.deepEqual(await descricoes(), ['ALFA', 'BETA', 'IMPORTADO']);

    await linha('BETA').locator('td').first().click();
    await opcao('Excluir');
    const exclusao = topo().filter({ hasText: 'Deseja realmente excluir o Modelo: BETA ?' });
    await exclusao.waitFor();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    assert.equal(await exclusao.count(), 1, 'Esc respondeu à pergunta');
    await exclusao.getByRole('button', { name: 'Não', exact: true }).click();
    await exclusao.waitFor({ state: 'detached' });
    assert.deepEqual(await descricoes(), ['ALFA', 'BETA', 'IMPORTADO']);
  });

  await test('an upload the server refuses shows the upload error and imports nothing', async () => {
    const texto = path.join(work, 'modelo.txt');
    writeFileSync(texto, 'não é um pacote');
    await opcao('Importar layout alterado');
    await topo().locator('.orv-form-title', { hasText: 'Carregar Layout' }).waitFor();
    await topo().getByRole('button', { name: 'Novo', exact: true }).click();
    const envio = page.locator('.orv-upload');
    // Nothing chosen yet: the dialog asks for a file and stays.
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    const pedido = page.locator('.orv-notice', { hasText: 'Por favor, selecione um Arquivo' });
    await pedido.waitFor();
    await envio.locator('input[type=file]').setInputFiles(texto);
    await envio.getByText('modelo.txt', { exact: true }).waitFor();
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    await mensagem('Erro ao efetuar o upload.');
    assert.equal(await envio.count(), 0);
    assert.deepEqual(await descricoes(), ['ALFA', 'BETA', 'IMPORTADO']);
  });

  await test('a layout is deleted after the confirmation', async () => {
    await linha('IMPORTADO').locator('td').first().click();
    await opcao('Excluir');
    await topo().getByText('Deseja realmente excluir o Modelo: IMPORTADO ?').waitFor();
    await topo().getByRole('button', { name: 'Sim', exact: true }).click();
    await aviso('Modelo removido com sucesso!');
    await gerenciador.locator('.orv-grid tbody tr', { hasText: 'IMPORTADO' }).waitFor({ state: 'detached' });
    assert.deepEqual(await descricoes(), ['ALFA', 'BETA']);
  });

  await test('the link opens the layout tool\'s download in a window of 600 by 300', async () => {
    const [janela] = await Promise.all([
      page.waitForEvent('popup'),
      gerenciador.getByText('Clique aqui para fazer o download do Gerenciador de Layout').click(),
    ]);
    await janela.waitForLoadState();
    assert.equal(janela.url(), `${downloadsUrl}/web/ZAV/ZAV_LAYOUT.exe`);
    assert.deepEqual(await janela.evaluate(() => [window.innerWidth, window.innerHeight]), [600, 300]);
    await janela.close();
    assert.equal(pedidos[0], '/web/ZAV/ZAV_LAYOUT.exe');
  });

  await test('"Sair" closes the manager', async () => {
    await gerenciador.getByRole('button', { name: 'Sair', exact: true }).click();
    await gerenciador.waitFor({ state: 'detached' });
  });
} finally {
  await browser.close();
  if (server) await server.stop();
  downloads.close();
  rmSync(work, { recursive: true, force: true });
}
process.exit(finish());
