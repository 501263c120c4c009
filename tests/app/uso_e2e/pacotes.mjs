// Layout packages and the demo users' certificate, in headless Chromium against the real program on
// databases `orvalune init` made, with nothing but its settings and demo data: "05.01.03" exports its
// layout package in a fresh session before any print (the settings hold a package password of init's
// own), the package imported unchanged as a new layout, made the default, prints the pages of the
// built-in design, and "Original" brings the built-in design back at once; the demo's billing user gets
// an A1 certificate through the user register and is saved.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { digitaMascara, launchBrowser, runner, textoDaPrevia } from '../../support/browser.mjs';
import { escolheNoMenu, paginaNoHospital, startProgram } from '../../support/programa.mjs';

const scratch = mkdtempSync(path.join(tmpdir(), 'orv-pacotes-e2e-'));
const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-pacotes-e2e-' });
const { test, finish } = runner();

// The last modal window (the form, the manager or a question above them).
const topo = (page) => page.locator('.orv-overlay.orv-modal').last().locator('.orv-window');
// A message box closed with "OK"; the text of any message box shown is kept in `page.mensagens`.
async function mensagem(page, texto) {
  const janela = page.locator('.orv-overlay .orv-window', { hasText: texto }).last();
  await janela.waitFor();
  await janela.getByRole('button', { name: 'OK', exact: true }).click();
  await janela.waitFor({ state: 'detached' });
}
// The text of the PDF the preview shows, without the print time; the preview closes.
async function textoDoPdf(page) {
  const texto = await textoDaPrevia(page.locator('.orv-window', { hasText: 'Visualizar Relatório' }).last());
  return texto.replace(/\d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d/g, '');
}
// "MM/YYYY" of the month before today's: the demo's last BPA closing.
const mesAnterior = () => {
  const d = new Date();
  d.setDate(1);
  d.setMonth(d.getMonth() - 1);
  return String(d.getMonth() + 1).padStart(2, '0') + '/' + d.getFullYear();
};

try {
  await test('init writes a layout package password of 14 lower-case letters', async () => {
    const ini = readFileSync(path.join(program.work, 'data', 'orvalune.ini'), 'utf8');
    assert.match(ini, /^pacote_layout=[a-z]{14}\r?$/m);
  });

  await test('a second init keeps the settings as they stand, and adds only a missing password', async () => {
    const dados = path.join(program.work, 'data');
    const arquivo = path.join(dados, 'orvalune.ini');
    const env = { ...process.env, ORVALUNE_CONFIG: arquivo };
    const antes = readFileSync(arquivo);
    execFileSync(process.env.ORV_PROGRAM, ['init', '--if-missing'], { env, cwd: program.work, stdio: 'ignore' });
    assert.deepEqual(readFileSync(arquivo), antes, 'a password already set, nothing rewritten');

    // A site's own settings file, edited by hand on Windows, over the same databases, without the key.
    const site = mkdtempSync(path.join(scratch, 'site-'));
    const seu = path.join(site, 'orvalune.ini');
    const proprio = readFileSync(arquivo, 'utf8').split(/\r?\n/)
      .filter((l) => !l.startsWith('pacote_layout='))
      .map((l) => l.replace(/^espera_bloqueio=/, 'espera_bloqueio = '))
      .join('\r\n');
    const texto = `; Hospital Municipal: não apague este arquivo\r\n${proprio}\r\n`;
    writeFileSync(seu, texto);
    writeFileSync(path.join(site, 'Config.ini'), readFileSync(path.join(dados, 'Config.ini')));
    execFileSync(process.env.ORV_PROGRAM, ['init', '--if-missing'], {
      env: { ...process.env, ORVALUNE_CONFIG: seu }, cwd: site, stdio: 'ignore',
    });
    const depois = readFileSync(seu, 'utf8');
    const senha = depois.match(/^pacote_layout=([a-z]{14})\r$/m);
    assert.ok(senha, depois);
    assert.equal(depois.replace(`pacote_layout=${senha[1]}\r\n`, ''), texto);
  });

  const page = await paginaNoHospital(browser, program.urls['1'], { acceptDownloads: true });
  const comparativo = page.locator('.orv-window', { hasText: '.: Comparativo de Produção nas Últimas Competências' });
  const gerenciador = page.locator('.orv-window', { hasText: '.: Gerenciador de Relatórios' });
  const opcao = async (item) => {
    await gerenciador.getByRole('button', { name: 'Opções', exact: true }).click();
    await gerenciador.locator('.orv-mi', { hasText: item }).click();
  };
  const competencia = mesAnterior();
  const pacote = path.join(scratch, 'comparativo.7z');

  await test('05.01.03 exports its package in a fresh session, before any print', async () => {
    await escolheNoMenu(page, ['05. Relatórios', '05.01. Ambulatorial-SUS', '05.01.03. Comparativo de Produção']);
    await comparativo.waitFor();
    const refer = comparativo.getByLabel('Competência / Apresentação', { exact: true });
    await digitaMascara(refer, competencia.replace('/', ''), competencia);
    await refer.press('Tab');
    await comparativo.locator('.orv-grid tbody tr', { hasText: 'HOSPITAL MUNICIPAL SÃO JOSÉ' }).waitFor();
    await comparativo.getByRole('button', { name: 'Layout', exact: true }).click();
    await gerenciador.waitFor();
    const [download] = await Promise.all([page.waitForEvent('download'), opcao('Exportar layout para alterações')]);
    assert.match(download.suggestedFilename(), /^Report-\d{6}\.\d{3}\.7z$/);
    await download.saveAs(pacote);
    assert.equal(readFileSync(pacote).subarray(0, 6).toString('hex'), '377abcaf271c');
  });

  let importado = '';
  await test('the package imported unchanged as the default prints', async () => {
    await opcao('Importar layout alterado');
    const envio = page.locator('.orv-upload');
    await envio.locator('input[type=file]').setInputFiles(pacote);
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    await topo(page).getByText('Informe um nome para o Modelo:').waitFor();
    await topo(page).locator('input').fill('Ida e volta');
    await topo(page).getByRole('button', { name: 'OK', exact: true }).click();
    await mensagem(page, 'Modelo importado com Sucesso!!!');
    const linha = gerenciador.getByRole('row', { name: 'IDA E VOLTA', exact: true });
    await linha.locator('td').first().click();
    await gerenciador.getByRole('button', { name: 'Padrão', exact: true }).click();
    await linha.locator('img[src$="/marcado.svg"]').waitFor();
    await gerenciador.getByRole('button', { name: 'Sair', exact: true }).click();
    await gerenciador.waitFor({ state: 'detached' });
    await comparativo.getByRole('button', { name: 'Imprimir', exact: true }).click();
    importado = await textoDoPdf(page);
    assert.match(importado, new RegExp(`Comparativo de Produção da Competência ${competencia} com as anteriores`));
    assert.match(importado, /Total de Procedimentos: \d+/);
  });

  await test('"Original" brings the built-in design back at once, with the same pages', async () => {
    await comparativo.getByRole('button', { name: 'Layout', exact: true }).click();
    await gerenciador.waitFor();
    await gerenciador.getByRole('button', { name: 'Original', exact: true }).click();
    await topo(page).getByText('Deseja realmente restaurar o modelo Original ?').waitFor();
    await topo(page).getByRole('button', { name: 'Sim', exact: true }).click();
    await page.locator('.humane-libnotify', { hasText: 'Modelo Original restaurado com sucesso!' }).waitFor();
    await gerenciador.getByRole('button', { name: 'Sair', exact: true }).click();
    await gerenciador.waitFor({ state: 'detached' });
    await comparativo.getByRole('button', { name: 'Imprimir', exact: true }).click();
    assert.equal(await textoDoPdf(page), importado);
    await comparativo.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await comparativo.waitFor({ state: 'detached' });
  });

  await test('the demo billing user gets an A1 certificate and is saved', async () => {
    // A certificate whose holder's name carries her CPF, as the A1 certificates of people do.
    const chave = path.join(scratch, 'chave.pem');
    const cert = path.join(scratch, 'cert.pem');
    const pfx = path.join(scratch, 'faturista.pfx');
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '30', '-keyout', chave,
      '-out', cert, '-subj', '/CN=USUARIA DO FATURAMENTO:52998224725'], { stdio: 'ignore' });
    execFileSync('openssl', ['pkcs12', '-export', '-inkey', chave, '-in', cert, '-out', pfx,
      '-passout', 'pass:segredo'], { stdio: 'ignore' });

    await escolheNoMenu(page, [' 07. Utilitários', '07.01. Usuários']);
    const usuarios = page.locator('.orv-tab.orv-active', { hasText: 'Usuários' });
    await usuarios.waitFor();
    const area = page.locator('.orv-area-trabalho > .orv-pagebody > .orv-page.orv-active');
    const botao = (nome) => area.getByRole('button', { name: nome, exact: true });
    await botao('Pesquisa').click();
    const faturista = area.locator('.orv-grid tbody tr', { hasText: 'FATURISTA' }).first();
    await faturista.click();
    await area.locator('.orv-grid tbody tr.orv-cur', { hasText: 'FATURISTA' }).first().waitFor();
    await botao('Alterar').click();
    // While editing, the list's page cannot be chosen.
    const visualizar = area.locator('.orv-tab', { hasText: 'Visualizar' }).first();
    await area.locator('.orv-tab.orv-disabled', { hasText: 'Visualizar' }).first().waitFor();
    assert.equal(await visualizar.evaluate((t) => getComputedStyle(t).pointerEvents), 'none');

    await area.locator('.orv-tab', { hasText: 'Certificação Digital (A1)' }).click();
    await botao('Localizar Certificado').click();
    const envio = page.locator('.orv-upload');
    await envio.locator('input[type=file]').setInputFiles(pfx);
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    const prompt = page.locator('.orv-window', { hasText: '.: Validação de Certificado' });
    await prompt.getByText('Informe a senha do certificado digital:').waitFor();
    await prompt.locator('input[type=password]').fill('segredo');
    await prompt.getByRole('button', { name: 'OK', exact: true }).click();
    await prompt.waitFor({ state: 'detached' });
    await area.getByLabel('Titular', { exact: true }).and(page.locator(':visible')).waitFor();
    assert.equal(await area.getByLabel('Titular', { exact: true }).inputValue(), 'USUARIA DO FATURAMENTO');
    assert.equal(await area.getByLabel('CPF/CNPJ', { exact: true }).inputValue(), '52998224725');
    await botao('Salvar').click();
    await mensagem(page, 'Registro salvo com sucesso!');
    await area.locator('.orv-tab.orv-disabled', { hasText: 'Visualizar' }).waitFor({ state: 'detached' });
  });
} finally {
  await browser.close();
  await program.stop();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(finish());
