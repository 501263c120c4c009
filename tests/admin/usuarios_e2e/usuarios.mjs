// The user and profile registers in headless Chromium (admin_usuarios_e2e_server), as a new user would
// work them: a user searched, picked and altered (a wrong then a right CPF, rights ticked one by one and
// with "Todas", the A1 certificate uploaded through the password prompt), saved, with the list's colour
// marker and tooltip; a profile altered and saved; a reload brings its window back and shows what was
// saved; a profile whose own register's Alterar is taken away has no Alterar, and a forged Alterar and
// Salvar run nothing, until it is given back.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const work = mkdtempSync(path.join(os.tmpdir(), 'orv-usuarios-e2e-'));
const pfx = path.join(work, 'maria.pfx');

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer(process.env.ORV_E2E_SERVER, [pfx]);
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const ocioso = () => page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
  const janela = (titulo) => page.locator('.orv-window', { hasText: titulo }).first();
  const usuarios = janela('.: Cadastro de Usuários');
  const perfis = janela('.: Cadastro Perfis de Usuários');
  const botao = (onde, nome) => onde.getByRole('button', { name: nome, exact: true });
  const aba = (onde, nome) => onde.locator('.orv-tab', { hasText: nome });

  async function mensagem(texto) {
    const caixa = page.locator('.orv-window', { hasText: texto }).last();
    await caixa.waitFor();
    await caixa.getByRole('button', { name: 'OK', exact: true }).click();
    await caixa.waitFor({ state: 'detached' });
  }
  async function digita(campo, texto) {
    await campo.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.keyboard.type(texto);
    await page.keyboard.press('Tab');
    await ocioso();
  }
  async function abre(nome, onde) {
    await page.getByRole('button', { name: nome, exact: true }).first().click();
    await onde.waitFor();
    await ocioso();
  }
  const linhaDe = (onde, texto) => onde.locator('.orv-grid tbody tr', { hasText: texto }).first();
  const direitos = (onde) => onde.locator('.orv-grid').last().locator('tbody tr');
  const imagem = (linha, coluna) => linha.locator('td').nth(coluna).locator('img');

  await page.goto(`${server.url}?user=teste`);
  await page.getByRole('button', { name: 'Usuários', exact: true }).waitFor();

  await test('a user is altered, checked, given rights and a certificate, and saved', async () => {
    await abre('Usuários', usuarios);
    await botao(usuarios, 'Pesquisa').click();
    await ocioso();
    await linhaDe(usuarios, 'maria').click();
    await ocioso();
    await botao(usuarios, 'Alterar').click();
    await ocioso();

    const cpf = usuarios.getByLabel('CPF*', { exact: true });
    await digita(cpf, '52998224724');
    await botao(usuarios, 'Salvar').click();
    await mensagem('CPF inválido');
    await digita(cpf, '52998224725');

    await aba(usuarios, 'Permissões').click();
    await imagem(direitos(usuarios).nth(0), 0).click();
    await ocioso();
    assert.match(await imagem(direitos(usuarios).nth(0), 0).getAttribute('src'), /marcado\.svg$/);
    assert.doesNotMatch(await imagem(direitos(usuarios).nth(0), 0).getAttribute('src'), /desmarcado/);
    await botao(usuarios, 'Todas').click();
    await ocioso();
    assert.doesNotMatch(await imagem(direitos(usuarios).nth(6), 0).getAttribute('src'), /desmarcado/);

    await aba(usuarios, 'Certificação Digital (A1)').click();
    await botao(usuarios, 'Localizar Certificado').click();
    const envio = page.locator('.orv-upload');
    await envio.locator('input[type=file]').setInputFiles(pfx);
    await envio.getByRole('button', { name: 'Upload', exact: true }).click();
    const prompt = janela('.: Validação de Certificado');
    await prompt.getByText('Informe a senha do certificado digital:').waitFor();
    await prompt.locator('input[type=password]').fill('segredo');
    await botao(prompt, 'OK').click();
    await prompt.waitFor({ state: 'detached' });
    await ocioso();
    assert.equal(await usuarios.getByLabel('Titular', { exact: true }).inputValue(), 'MARIA DA SILVA');
    assert.equal(await usuarios.getByLabel('CPF/CNPJ', { exact: true }).inputValue(), '52998224725');

    await botao(usuarios, 'Salvar').click();
    await mensagem('Registro salvo com sucesso!');
  });

  await test('the list marks each row by its password and profile', async () => {
    const maria = linhaDe(usuarios, 'maria');
    assert.equal(await maria.getAttribute('title'), 'Sem perfil definido');
    const perfil = linhaDe(usuarios, 'FATURAMENTO');
    assert.equal(await perfil.getAttribute('title'), 'Senha não foi definida');
    const cor = (linha) => linha.locator('td').first().evaluate((td) => getComputedStyle(td).backgroundColor);
    assert.equal(await cor(perfil), 'rgb(128, 128, 128)');
    assert.equal(await cor(maria), 'rgb(240, 240, 240)');
    await botao(usuarios, 'Sair').click();
    await usuarios.waitFor({ state: 'detached' });
  });

  await test('a profile is altered and saved', async () => {
    await abre('Perfis', perfis);
    await botao(perfis, 'Pesquisa').click();
    await ocioso();
    await linhaDe(perfis, 'FATURAMENTO').click();
    await ocioso();
    await botao(perfis, 'Alterar').click();
    await ocioso();
    // "01.05.03. CID" (row 3) granted to the profile.
    await imagem(direitos(perfis).nth(2), 0).click();
    await ocioso();
    await botao(perfis, 'Salvar').click();
    await mensagem('Registro salvo com sucesso!');
  });

  await test('a reload shows what was saved', async () => {
    await page.reload();
    await page.getByRole('button', { name: 'Perfis', exact: true }).waitFor();
    // The tab comes back to its session: the profile's window, left open after its save, is there as it
    // was, over the host's buttons, and is closed before they are used.
    await perfis.waitFor();
    await ocioso();
    assert.equal(await perfis.getByLabel('Descrição*', { exact: true }).inputValue(), 'FATURAMENTO');
    assert.doesNotMatch(await imagem(direitos(perfis).nth(2), 0).getAttribute('src'), /desmarcado/);
    await botao(perfis, 'Sair').click();
    await perfis.waitFor({ state: 'detached' });

    await abre('Perfis', perfis);
    await botao(perfis, 'Pesquisa').click();
    await ocioso();
    await linhaDe(perfis, 'FATURAMENTO').click();
    await ocioso();
    assert.doesNotMatch(await imagem(direitos(perfis).nth(2), 0).getAttribute('src'), /desmarcado/);
    await botao(perfis, 'Sair').click();
    await perfis.waitFor({ state: 'detached' });

    await abre('Usuários', usuarios);
    await linhaDe(usuarios, 'maria').click();
    await ocioso();
    assert.doesNotMatch(await imagem(direitos(usuarios).nth(9), 0).getAttribute('src'), /desmarcado/);
    await botao(usuarios, 'Alterar').click();
    await ocioso();
    await aba(usuarios, 'Certificação Digital (A1)').click();
    assert.equal(await usuarios.getByLabel('Titular', { exact: true }).inputValue(), 'MARIA DA SILVA');
    assert.equal(await usuarios.getByLabel('CPF*', { exact: true }).inputValue(), '529.982.247-25');
    await botao(usuarios, 'Cancelar').click();
    await ocioso();
    await botao(usuarios, 'Sair').click();
    await usuarios.waitFor({ state: 'detached' });
  });
  await test('a profile without Alterar on its own register cannot alter profiles until it is given back', async () => {
    const perfil07 = (onde) => direitos(onde).filter({ hasText: '07.02. Perfis de Usuários' }).first();
    async function alteraFaturamento(marcas) {
      await abre('Perfis', perfis);
      await botao(perfis, 'Pesquisa').click();
      await ocioso();
      await linhaDe(perfis, 'FATURAMENTO').click();
      await ocioso();
      await botao(perfis, 'Alterar').click();
      await ocioso();
      for (const coluna of marcas) {
        await imagem(perfil07(perfis), coluna).click();
        await ocioso();
      }
      await botao(perfis, 'Salvar').click();
      await mensagem('Registro salvo com sucesso!');
      await botao(perfis, 'Sair').click();
      await perfis.waitFor({ state: 'detached' });
    }
    // The administrator gives the profile its register, then takes Alterar away (column 3).
    await alteraFaturamento([0, 3]);

    const outra = await (await browser.newContext()).newPage();
    outra.setDefaultTimeout(15000);
    const perfisDela = outra.locator('.orv-window', { hasText: '.: Cadastro Perfis de Usuários' }).first();
    const entra = async () => {
      await outra.goto(`${server.url}?user=teste&usuario=4`);
      await outra.getByRole('button', { name: 'Perfis', exact: true }).click();
      await perfisDela.waitFor();
      await outra.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    };
    await entra();
    assert.equal(await perfisDela.getByRole('button', { name: 'Alterar', exact: true }).isVisible(), false);
    // A browser that sends Alterar and Salvar anyway: the server runs neither, and the marks stay.
    await perfisDela.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await perfisDela.locator('.orv-grid tbody tr', { hasText: 'FATURAMENTO' }).first().click();
    await outra.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    const marcas = async () => perfil07(perfisDela).locator('img').evaluateAll((l) => l.map((i) => i.getAttribute('src')));
    const antes = await marcas();
    for (const nome of ['Alterar', 'Salvar']) {
      const botaoOculto = perfisDela.getByRole('button', { name: nome, exact: true, includeHidden: true });
      const id = await botaoOculto.evaluate((b) => b.closest('[data-orv-id]').dataset.orvId);
      await outra.evaluate((alvo) => window.orv.send(alvo, 'click'), id);
    }
    await outra.waitForTimeout(1000);
    await outra.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    assert.equal(await outra.locator('.orv-window', { hasText: 'Registro salvo com sucesso!' }).count(), 0);
    assert.deepEqual(await marcas(), antes);

    // Given back, the profile's user alters and saves.
    await alteraFaturamento([3]);
    await entra();
    await perfisDela.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await perfisDela.locator('.orv-grid tbody tr', { hasText: 'FATURAMENTO' }).first().click();
    await perfisDela.getByRole('button', { name: 'Alterar', exact: true }).click();
    await perfisDela.getByRole('button', { name: 'Salvar', exact: true }).click();
    const caixa = outra.locator('.orv-window', { hasText: 'Registro salvo com sucesso!' }).last();
    await caixa.waitFor();
    await caixa.getByRole('button', { name: 'OK', exact: true }).click();
    await outra.close();
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());
