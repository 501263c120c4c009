// The SUS and CIHA flows a new user tries on databases `orvalune init` made, with nothing but its demo
// data, in headless Chromium against the real program: the discharged SUS admission picked in "03.01" opens
// in the AIH entry form, its AIH is entered with a surgical team and saved, and "03.04" writes the month's
// SISAIH01 file with it; "04.04" opens, the insurer admission's CIH row is saved, and "04.05" writes the
// month's file; the psychosocial care is in the RAAS production of the day's competence.
import assert from 'node:assert/strict';
import { digitaMascara, downloadContents, launchBrowser, runner } from '../../support/browser.mjs';
import { abaAtiva as aba, escolheNoMenu, paginaNoHospital, startProgram } from '../../support/programa.mjs';

const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-sus-e2e-' });
const { test, finish } = runner();

// Chooses the menu path and waits for the tab `aba` it opens.
async function escolhe(page, caminho, aba) {
  await escolheNoMenu(page, caminho);
  await page.locator('.orv-tab.orv-active', { hasText: aba }).waitFor();
}

const novaPagina = () => paginaNoHospital(browser, program.urls['1'], { acceptDownloads: true });

// A box by its label, a message closed with OK.
const rotulo = (local, texto) => local.getByLabel(texto, { exact: true }).and(local.page().locator(':visible'));
const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();
async function ok(page, texto) {
  const m = page.locator('.orv-overlay .orv-window', { hasText: texto }).last();
  await m.waitFor();
  await m.getByRole('button', { name: 'OK', exact: true }).click();
  await m.waitFor({ state: 'detached' });
}
// Picks a list's row: clicked, made current, as a user's eye waits for the list to settle.
async function escolheLinha(grade, ...textos) {
  let linha = grade.locator('tbody tr');
  for (const t of textos) linha = linha.filter({ hasText: t });
  await linha.first().click();
  let atual = grade.locator('tbody tr.orv-cur');
  for (const t of textos) atual = atual.filter({ hasText: t });
  await atual.first().waitFor();
}
// "MM/YYYY" of a date.
const mesAno = (d) => String(d.getMonth() + 1).padStart(2, '0') + '/' + d.getFullYear();

try {
  await test('the demo SUS admission gets its AIH with a surgical team and goes out in the SISAIH01 file', async () => {
    const page = await novaPagina();
    await escolhe(page, ['03. Hospitalar-SUS', "03.01. Lançar AIH's"], 'Ovl. Internações');
    const resumo = aba(page);
    await resumo.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const grade = resumo.locator('.orv-grid:visible').first();
    await grade.locator('tbody tr', { hasText: 'JOAQUIM PEREIRA SANTOS' }).waitFor();
    await escolheLinha(grade, 'JOAQUIM PEREIRA SANTOS');
    await resumo.getByRole('button', { name: 'Lançar/Abrir AIH', exact: true }).click();

    const form = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de AIH' }).last();
    await form.getByText('.: Lançar Orvalune de AIH').waitFor();
    // The admission of the demo, discharged 30 days ago: presented in the month after its discharge's.
    const alta = new Date();
    alta.setDate(alta.getDate() - 30);
    const apresentacao = mesAno(new Date(alta.getFullYear(), alta.getMonth() + 1, 1));
    await digitaMascara(rotulo(form, 'Apresentação'), apresentacao.replace('/', ''), apresentacao);
    const aih = rotulo(form, 'AIH');
    await aih.fill('2612100000015');
    await aih.press('Tab');

    await form.locator('.orv-tab-caption', { hasText: 'Procedimentos Realizados' }).click();
    const procedimento = form.getByLabel('Procedimento:', { exact: true });
    await procedimento.fill('0407040161');
    await procedimento.press('Tab');
    const equipe = janela(page);
    await equipe.getByText('.: Equipe Médica').waitFor();
    const membro = async (titulo, codigo, cbo) => {
      const linha = equipe.locator('.orv-panel.orv-row', { has: page.getByText(titulo, { exact: true }) }).last();
      const campo = linha.locator('input').first();
      await campo.fill(codigo);
      await campo.press('Tab');
      await linha.getByLabel('CBO', { exact: true }).fill(cbo);
    };
    await membro('Cirurgião:', '1004', '225225');
    await membro('1º Auxiliar:', '1001', '225125');
    await membro('Anestesísta:', '1005', '225151');
    await equipe.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('.: Equipe Médica').waitFor({ state: 'detached' });
    const realizados = form.locator('.orv-grid').filter({ hasText: 'Serv. Profissional' }).last();
    await realizados.locator('tbody tr').nth(2).waitFor();
    assert.equal(await realizados.locator('tbody tr', { hasText: '0407040161' }).count(), 3);

    await form.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('.: Lançar Orvalune de AIH').waitFor({ state: 'detached' });
    // Searched again: the admission has its AIH and leaves the list of those to bill.
    await grade.locator('tbody tr', { hasText: 'JOAQUIM PEREIRA SANTOS' }).waitFor({ state: 'detached' });

    await escolhe(page, ['03. Hospitalar-SUS', '03.04. Gerar Arquivo SISAIH'], 'Exp. AIH');
    const exporta = aba(page);
    await digitaMascara(rotulo(exporta, 'Apresentação'), apresentacao.replace('/', ''), apresentacao);
    const baixado = page.waitForEvent('download');
    await exporta.getByRole('button', { name: 'Faturar e Criar Arquivo', exact: true }).click();
    const download = await baixado;
    const [mes, ano] = apresentacao.split('/');
    assert.equal(download.suggestedFilename(), `AIH${ano}${mes}.TXT`);
    const arquivo = (await downloadContents(download)).toString('latin1');
    // One AIH in the month, then the file's end mark.
    const registros = arquivo.split('\r\n');
    assert.deepEqual(registros.map((l) => l.length), [1799, 1], 'one AIH in the month');
    assert.equal(registros[1], '\x1A');
    for (const texto of ['2612100000015', '0407040161', 'JOAQUIM PEREIRA SANTOS', '706704560000007'])
      assert.ok(registros[0].includes(texto), `${texto} not in the record`);
    // The surgeon of the team, by the national card or the CPF.
    assert.ok(/704501230000006|61827394013/.test(registros[0]), 'the surgeon is not in the record');
    await ok(page, 'Arquivo de Exportação do SISAIH gerado com sucesso!');
    await page.context().close();
  });

  await test("04.04 opens on the demo data, the insurer admission's CIH row is saved and 04.05 writes the file", async () => {
    const page = await novaPagina();
    const mes = mesAno(new Date());
    await escolhe(page, ['04. Convênios', '04.04. Lançar CIHA '], 'Lançamento CIHA');
    const lista = aba(page);
    await lista.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const grade = lista.locator('.orv-grid:visible').first();
    await grade.locator('tbody tr', { hasText: 'OTÁVIO RIBEIRO LIMA' }).filter({ hasText: 'INTER' }).waitFor();
    await escolheLinha(grade, 'OTÁVIO RIBEIRO LIMA', 'INTER');
    await lista.getByRole('button', { name: 'Lançar/Abrir AIH', exact: true }).click();
    const form = page.locator('.orv-window', { hasText: '.: Lançar CIH Individualizado - Internações' }).last();
    const apresentacao = form.getByLabel('Apresentação', { exact: true });
    await apresentacao.waitFor();
    await digitaMascara(apresentacao, mes.replace('/', ''), mes);
    await form.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('.: Lançar CIH Individualizado - Internações').waitFor({ state: 'detached' });
    await rotulo(lista, 'Situação').selectOption('Prontos');
    await lista.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await grade.locator('tbody tr', { hasText: 'OTÁVIO RIBEIRO LIMA' }).filter({ hasText: mes }).waitFor();

    await escolhe(page, ['04. Convênios', '04.05 Gerar Arquivos CIHA'], 'Exp. CIHA');
    const exporta = aba(page);
    await digitaMascara(rotulo(exporta, 'Apresentação'), mes.replace('/', ''), mes);
    const baixado = page.waitForEvent('download');
    await exporta.getByRole('button', { name: 'Faturar e Criar Arquivo', exact: true }).click();
    const download = await baixado;
    const [m, a] = mes.split('/');
    assert.equal(download.suggestedFilename(), `${a}${m}_CIHA01_V2_REMESSA.TXT`);
    const arquivo = (await downloadContents(download)).toString('latin1');
    // The admission's patient by the national card.
    assert.ok(arquivo.includes('274826105320018'), arquivo);
    await ok(page, 'Arquivos de Exportação do CIH gerados com sucesso!');
    await page.context().close();
  });

  await test("the psychosocial care is in the RAAS production of the day's competence", async () => {
    const page = await novaPagina();
    await escolhe(page, ['02. Ambulatorial-SUS', '02.04. Produção RAAS'], 'Produção RAAS');
    const producao = aba(page);
    await producao.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await producao.locator('.orv-grid tbody tr', { hasText: 'MARTA REGINA FONSECA' }).filter({ hasText: '0301080208' })
      .first().waitFor();
    assert.equal(await page.getByText('Competência não encontrada').count(), 0);
    await page.context().close();
  });
} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
