// The patient register reached as a new administrator reaches it, in headless Chromium against the real
// program on databases `orvalune init` made, at 1366 x 768 and 1920 x 1080: the patient search of
// "04.01. Lançar Conta" shows the register's buttons; "Editar Cadastro" corrects a patient's CEP, which
// the record shows when opened again; "Novo Paciente" saves a patient with the chart number typed, which
// the search lists at the registration unit; "Unificar Cadastros" merges two marked rows into the one
// clicked last; the record's "Família" opens the patient's household, which saves, and its printouts,
// histories and documents open on the listed patient. Each window's buttons lie inside the browser's window.
import assert from 'node:assert/strict';
import { launchBrowser, runner } from '../../support/browser.mjs';
import { abaAtiva, escolheNoMenu, paginaNoHospital, startProgram } from '../../support/programa.mjs';

const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-pacientes-e2e-' });
const { test, finish } = runner();

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();
const ocioso = (page) => page.waitForFunction(() => !document.body.classList.contains('orv-busy'));

// The message box showing `texto`, answered with its OK.
async function confirma(page, texto) {
  const aviso = page.locator('.orv-msgbox', { hasText: texto });
  await aviso.waitFor();
  await aviso.getByRole('button', { name: 'OK', exact: true }).click();
  await aviso.waitFor({ state: 'detached' });
}

async function digita(page, caixa, texto) {
  await caixa.click();
  await caixa.press('Control+a');
  await page.keyboard.type(texto);
  await page.keyboard.press('Tab');
  await ocioso(page);
}

// The box's whole rectangle inside the browser's window.
async function dentroDaJanela(page, alvo, onde) {
  const r = await alvo.boundingBox();
  const v = page.viewportSize();
  assert.ok(r, `${onde}: sem caixa`);
  assert.ok(r.x >= 0 && r.y >= 0 && r.x + r.width <= v.width + 1 && r.y + r.height <= v.height + 1,
    `${onde}: ${JSON.stringify(r)} fora de ${v.width} x ${v.height}`);
}

// The search of the insurer summary's "Paciente" box, opened from "04.01. Lançar Conta".
async function abrePesquisa(page) {
  await escolheNoMenu(page, ['04. Convênios', '04.01. Lançar Conta']);
  await page.locator('.orv-tab.orv-active', { hasText: 'Ovl. Convênios' }).waitFor();
  const caixa = abaAtiva(page).getByLabel('Paciente', { exact: true });
  await caixa.locator('xpath=ancestor::*[.//button][1]').getByRole('button', { name: '...', exact: true }).click();
  const pesquisa = janela(page);
  await pesquisa.getByText('Localizando Pacientes', { exact: true }).waitFor();
  return pesquisa;
}

// A search by name, or by number for a number (the demo patients carry no phonetic key).
async function busca(page, pesquisa, conteudo) {
  await pesquisa.locator('select').first().selectOption({ label: /^\d+$/.test(conteudo) ? 'Matrícula' : 'Nome' });
  await ocioso(page);
  await digita(page, pesquisa.locator('input[type="text"]:visible').first(), conteudo);
  await pesquisa.getByRole('button', { name: 'Pesquisa', exact: true }).click();
  await ocioso(page);
}

const linha = (pesquisa, nome) => pesquisa.locator('.orv-grid tbody tr', { hasText: nome });
const nomes = (pesquisa) => pesquisa.locator('.orv-grid tbody tr').evaluateAll((trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));

// The record form on top, once its title shows.
async function cadastro(page) {
  const f = janela(page);
  await f.getByText('.: Cadastro de Pacientes', { exact: true }).waitFor();
  await ocioso(page);
  return f;
}

const caixaVisivel = (f, rotulo) => f.getByLabel(rotulo, { exact: true }).filter({ visible: true }).first();
const apenasDigitos = (t) => t.replace(/\D/g, '');

async function fechaCadastro(page, f) {
  await f.getByRole('button', { name: 'Sair', exact: true }).click();
  await page.locator('.orv-window').getByText('.: Cadastro de Pacientes', { exact: true }).waitFor({ state: 'detached' });
}

try {
  for (const [largura, altura, nome, cep, nascimentos, prontuario] of [
    [1366, 768, 'MIRANTE', '39990051', ['02031991', '15071993'], 'PF1366'],
    [1920, 1080, 'HORIZONTE', '39990052', ['04051982', '21111984'], 'PF1920'],
  ]) {
    await test(`${largura} x ${altura}: the register is reached from 04.01's patient search`, async () => {
      const page = await paginaNoHospital(browser, program.urls['1'], { viewport: { width: largura, height: altura } });
      const pesquisa = await abrePesquisa(page);
      for (const botao of ['Novo Paciente', 'Novo Paciente Flutuante', 'Editar Cadastro', 'Unificar Cadastros', 'Ok'])
        await dentroDaJanela(page, pesquisa.getByRole('button', { name: botao, exact: true }), botao);

      // "Editar Cadastro" corrects the CEP; the record opened again shows it.
      await busca(page, pesquisa, '1');  // HELENA CASTRO MOREIRA
      await linha(pesquisa, 'HELENA CASTRO MOREIRA').click();
      await pesquisa.getByRole('button', { name: 'Editar Cadastro', exact: true }).click();
      let f = await cadastro(page);
      await dentroDaJanela(page, f.getByRole('button', { name: 'Salvar', exact: true }), 'Salvar');
      await f.locator('.orv-tab', { hasText: 'Endereço' }).click();
      await digita(page, caixaVisivel(f, 'CEP'), cep);
      await f.getByRole('button', { name: 'Salvar', exact: true }).click();
      await confirma(page, 'Registro salvo com sucesso!');
      await page.locator('.orv-window').getByText('.: Cadastro de Pacientes', { exact: true }).waitFor({ state: 'detached' });
      await linha(pesquisa, 'HELENA CASTRO MOREIRA').click();
      await pesquisa.getByRole('button', { name: 'Editar Cadastro', exact: true }).click();
      f = await cadastro(page);
      await f.locator('.orv-tab', { hasText: 'Endereço' }).click();
      assert.equal(apenasDigitos(await caixaVisivel(f, 'CEP').inputValue()), cep);
      await f.getByRole('button', { name: 'Cancelar', exact: true }).click();
      await page.locator('.orv-window').getByText('.: Cadastro de Pacientes', { exact: true }).waitFor({ state: 'detached' });

      // "Novo Paciente" twice: the first with a chart number, which the search lists at the hospital, the
      // registration unit of its own.
      const novos = [`JOANA ${nome} PRIMEIRA`, `JOANA ${nome} SEGUNDA`];
      for (const [i, novo] of novos.entries()) {
        await pesquisa.getByRole('button', { name: 'Novo Paciente', exact: true }).click();
        f = await cadastro(page);
        await digita(page, caixaVisivel(f, 'Nome'), novo);
        await caixaVisivel(f, 'Sexo').selectOption('F');
        await digita(page, caixaVisivel(f, 'Nascimento'), nascimentos[i]);
        if (i === 0) await digita(page, caixaVisivel(f, 'Prontuário Físico'), prontuario);
        await f.getByRole('button', { name: 'Salvar', exact: true }).click();
        await confirma(page, 'Registro salvo com sucesso!');
        await fechaCadastro(page, f);
      }
      await busca(page, pesquisa, `JOANA ${nome}`);
      await linha(pesquisa, novos[1]).waitFor();
      const colunas = await pesquisa.locator('.orv-grid th').evaluateAll((ths) => ths.map((th) => th.textContent.trim()));
      const lidas = (await nomes(pesquisa)).map((tds) => [tds[colunas.indexOf('Nome')], tds[colunas.indexOf('Prontuário')]]);
      assert.deepEqual(lidas, [[novos[0], prontuario], [novos[1], '']]);

      // "Unificar Cadastros": the first clicked goes, the one Ctrl+clicked stays.
      await linha(pesquisa, novos[1]).click();
      await linha(pesquisa, novos[0]).click({ modifiers: ['Control'] });
      await pesquisa.getByRole('button', { name: 'Unificar Cadastros', exact: true }).click();
      const unifica = page.locator('.orv-overlay.orv-modal .orv-window', { hasText: '.: Unificando Pacientes Duplicados ::..' });
      await unifica.waitFor();
      await dentroDaJanela(page, unifica.getByRole('button', { name: 'Confirmar', exact: true }), 'Confirmar');
      await unifica.getByRole('button', { name: 'Confirmar', exact: true }).click();
      const pergunta = page.locator('.orv-window', { hasText: 'Deseja realmente unificar os registros informados?' });
      await pergunta.getByRole('button', { name: 'Sim', exact: true }).click();
      await confirma(page, 'Unificação realizada com sucesso!');
      await unifica.waitFor({ state: 'detached' });
      await linha(pesquisa, novos[1]).waitFor({ state: 'detached' });
      await busca(page, pesquisa, `JOANA ${nome}`);
      await linha(pesquisa, novos[0]).waitFor();
      assert.deepEqual((await nomes(pesquisa)).map((tds) => tds[colunas.indexOf('Nome')]), [novos[0]]);

      // From the record: the household of CECÍLIA MATOS DUARTE opens and saves.
      await busca(page, pesquisa, '5');  // CECÍLIA MATOS DUARTE
      await linha(pesquisa, 'CECÍLIA MATOS DUARTE').click();
      await pesquisa.getByRole('button', { name: 'Novo Paciente', exact: true }).click();
      f = await cadastro(page);
      await f.getByRole('button', { name: 'Cancelar', exact: true }).click();
      await ocioso(page);
      await f.locator('.orv-tab', { hasText: 'Visualizar' }).click();
      await digita(page, caixaVisivel(f, 'Matrícula'), '5');
      await f.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      await f.locator('.orv-grid tbody tr', { hasText: 'CECÍLIA MATOS DUARTE' }).waitFor();
      const comodos = largura === 1366 ? '5' : '6';
      for (const reaberto of [false, true]) {
        await f.getByRole('button', { name: 'Família', exact: true }).click();
        const domicilio = page.locator('.orv-overlay.orv-modal .orv-window', { hasText: '.: Manutenção de Famílias' });
        await domicilio.waitFor();
        await page.waitForFunction(() =>
          [...document.querySelectorAll('.orv-window input')].some((i) => i.value === 'RUA SETE DE SETEMBRO'));
        await ocioso(page);
        await domicilio.getByRole('button', { name: 'Alterar', exact: true }).click();
        await ocioso(page);
        await dentroDaJanela(page, domicilio.getByRole('button', { name: 'Salvar', exact: true }), 'Salvar');
        await domicilio.locator('.orv-tab', { hasText: '.: Domicílio ::.' }).click();
        if (reaberto) {
          assert.equal(await caixaVisivel(domicilio, 'Qtde. Cômodos').inputValue(), comodos);
          await domicilio.getByRole('button', { name: 'Cancelar', exact: true }).click();
          await ocioso(page);
        } else {
          await digita(page, caixaVisivel(domicilio, 'Qtde. Cômodos'), comodos);
          await domicilio.getByRole('button', { name: 'Salvar', exact: true }).click();
          await confirma(page, 'Alterações Salvas com sucesso!');
        }
        await domicilio.getByRole('button', { name: 'Sair', exact: true }).click();
        await page.locator('.orv-window').getByText('.: Manutenção de Famílias').waitFor({ state: 'detached' });
      }
      // The record's other windows open on the listed patient and close again.
      for (const [menu, item, titulo] of [
        ['Imprimir', 'Ficha Cadastral', '.: Emissão de Ficha Cadastral'],
        ['Imprimir', 'Ficha Familiar', '.: Emissão de Ficha Familiar'],
        ['Imprimir', 'Listagem', '.: Listagem de Pacientes'],
        ['Historico', 'Agendamentos', '.: Histórico de Agendamentos do Paciente'],
        [null, 'Anexos', '.: Documentos Anexos do Paciente'],
      ]) {
        if (menu) {
          await f.getByRole('button', { name: menu, exact: true }).click();
          await f.locator('.orv-menubutton.orv-open .orv-sub').getByText(item, { exact: true }).click();
        } else {
          await f.getByRole('button', { name: item, exact: true }).click();
        }
        const w = page.locator('.orv-overlay.orv-modal .orv-window', { hasText: titulo });
        await w.waitFor();
        await ocioso(page);
        const fecha = w.locator('.orv-form-close').first();
        await dentroDaJanela(page, fecha, `${titulo}: ×`);
        await fecha.click();
        await w.waitFor({ state: 'detached' });
      }
      await fechaCadastro(page, f);
      await pesquisa.getByRole('button', { name: 'Cancelar', exact: true }).click();
      await pesquisa.waitFor({ state: 'detached' });
      await page.context().close();
    });
  }
} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
