// The patient record in headless Chromium: from the patient search a new patient is typed and saved (a date
// box emptied by Backspace on the way), the record's list follows the window's height, the search lists
// him, and "Editar Cadastro" changes his phone. "Família" speaks with no patient listed and for a patient
// of no household, and opens the household of a member.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';
import { launchBrowser, runner } from '../../support/browser.mjs';

function startServer() {
  return new Promise((resolve, reject) => {
    const proc = spawn(process.env.ORV_E2E_SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/PORT (\d+)/);
      if (m) resolve({ proc, url: `http://127.0.0.1:${m[1]}/` });
    });
    proc.on('exit', (code) => reject(new Error(`servidor saiu com ${code}`)));
  });
}

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

async function digita(page, caixa, texto) {
  await caixa.click();
  await page.keyboard.type(texto);
  await page.keyboard.press('Tab');
}

async function confirmaSalvo(page) {
  const aviso = page.locator('.orv-overlay .orv-window', { hasText: 'Registro salvo com sucesso!' });
  await aviso.waitFor();
  await aviso.getByRole('button', { name: 'OK', exact: true }).click();
  await aviso.waitFor({ state: 'detached' });
}

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer();
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(`${server.url}?user=teste`);

  await test('a new patient is registered from the patient search and edited again', async () => {
    await page.getByRole('button', { name: 'Pacientes', exact: true }).click();
    const pesquisa = janela(page);
    await pesquisa.getByText('Localizando Pacientes').waitFor();
    await pesquisa.getByRole('button', { name: 'Novo Paciente', exact: true }).click();

    const cadastro = janela(page);
    await cadastro.getByText('.: Cadastro de Pacientes').waitFor();
    await digita(page, cadastro.getByLabel('Nome', { exact: true }).first(), 'LUCIA NAVEGADORA');
    await cadastro.getByLabel('Sexo', { exact: true }).selectOption('F');
    await digita(page, cadastro.getByLabel('Nascimento', { exact: true }).first(), '12031985');
    await digita(page, cadastro.getByLabel('CPF', { exact: true }).first(), '529.982.247-25');
    await cadastro.locator('.orv-tab', { hasText: 'Endereço' }).click();
    await digita(page, cadastro.getByLabel('Logradouro/CEP', { exact: true }), '77');
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-window input')].some((i) => i.value === 'RUA DAS PALMEIRAS'));
    // Backspace in a date box empties it whole.
    await cadastro.locator('.orv-tab', { hasText: 'Dados Pessoais' }).click();
    const validade = cadastro.getByLabel('Validade', { exact: true });
    await validade.click();
    await page.keyboard.type('01012030');
    await page.keyboard.press('Backspace');
    await page.waitForFunction((id) => document.getElementById(id).value === '', await validade.getAttribute('id'));
    await cadastro.getByRole('button', { name: 'Salvar', exact: true }).click();
    await confirmaSalvo(page);

    // The list's page size follows the window's height.
    await cadastro.locator('.orv-tab', { hasText: 'Visualizar' }).click();
    const grade = cadastro.locator('.orv-grid:visible');
    await grade.locator('tbody tr', { hasText: 'LUCIA NAVEGADORA' }).waitFor();
    await page.waitForTimeout(500);
    const alta = await grade.evaluate((g) => window.orv.node(g.dataset.orvId).p.size);
    await page.setViewportSize({ width: 1280, height: 450 });
    await page.waitForFunction(([g, antes]) => window.orv.node(g.dataset.orvId).p.size < antes, [await grade.elementHandle(), alta]);
    await page.setViewportSize({ width: 1280, height: 720 });
    await cadastro.getByRole('button', { name: 'Sair', exact: true }).click();
    await page.locator('.orv-window').getByText('.: Cadastro de Pacientes').waitFor({ state: 'detached' });

    const lista = janela(page);
    await digita(page, lista.locator('input:visible').first(), 'LUCIA');
    await lista.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const linha = lista.locator('.orv-grid tbody tr', { hasText: 'LUCIA NAVEGADORA' });
    await linha.waitFor();
    assert.equal(await lista.locator('.orv-grid tbody tr').count(), 1);
    await linha.click();
    await lista.getByRole('button', { name: 'Editar Cadastro', exact: true }).click();

    const edicao = janela(page);
    await edicao.getByText('.: Cadastro de Pacientes').waitFor();
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-window input')].some((i) => i.value === 'LUCIA NAVEGADORA'));
    await digita(page, edicao.getByLabel('Fone Residencial', { exact: true }), '3134567890');
    await edicao.getByRole('button', { name: 'Salvar', exact: true }).click();
    await confirmaSalvo(page);
    await page.locator('.orv-window').getByText('.: Cadastro de Pacientes').waitFor({ state: 'detached' });
    await janela(page).locator('.orv-grid tbody tr', { hasText: '3456-7890' }).waitFor();
  });

  await test('"Família" opens the household of the listed member', async () => {
    // A session of its own.
    const page = await (await browser.newContext()).newPage();
    page.setDefaultTimeout(10000);
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Cadastro', exact: true }).click();
    const cadastro = janela(page);
    await cadastro.getByText('.: Cadastro de Pacientes').waitFor();
    await cadastro.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await cadastro.locator('.orv-tab', { hasText: 'Visualizar' }).click();

    const aviso = async (texto) => {
      const caixa = page.locator('.orv-overlay .orv-window', { hasText: texto });
      await caixa.waitFor();
      await caixa.getByRole('button', { name: 'OK', exact: true }).click();
      await caixa.waitFor({ state: 'detached' });
    };
    const pesquisa = async (nome) => {
      await cadastro.getByLabel('Nome', { exact: true }).filter({ visible: true }).fill(nome);
      await cadastro.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      await cadastro.locator('.orv-grid tbody tr', { hasText: nome }).waitFor();
    };
    const familia = () => cadastro.getByRole('button', { name: 'Família', exact: true }).click();

    await familia();
    await aviso('Primeiro selecione um paciente!');
    await pesquisa('BIA SEM FAMILIA');
    await familia();
    await aviso('Este paciente não está vinculado à nenhuma Microárea/Família!');
    await pesquisa('ANA FLORES');
    await familia();
    const domicilio = janela(page);
    await domicilio.getByText('.: Manutenção de Famílias').waitFor();
    await page.waitForFunction(() =>
      [...document.querySelectorAll('.orv-window input')].some((i) => i.value === 'RUA DAS FLORES'));
    await domicilio.getByRole('button', { name: 'Sair', exact: true }).click();
    await page.locator('.orv-window').getByText('.: Manutenção de Famílias').waitFor({ state: 'detached' });
  });
} finally {
  await browser.close();
  if (server) server.proc.stdin.end();
}
process.exit(finish());
