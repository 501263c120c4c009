// The SUS and CIHA flows a new user tries on databases `orvalune init` made, with nothing but its demo
// data, in headless Chromium against the real program: the discharged SUS admission picked in "03.01" opens
// in the AIH entry form, its AIH is entered with a surgical team and saved, and "03.04" writes the month's
// SISAIH01 file with it; "04.04" opens, the insurer admission's CIH row is saved, and "04.05" writes the
// month's file; the psychosocial care is in the RAAS production of the day's competence; a sheet conferred
// in "02.02" and one in "02.04" reach the day's BPA closing once, which "02.01" lists, the start page shows
// once the tabs are closed, and "05.01.02" finds.
import assert from 'node:assert/strict';
import { digitaMascara, downloadContents, launchBrowser, runner } from '../../support/browser.mjs';
import { abaAtiva as aba, escolheNoMenu, esperaCartao, paginaNoHospital, startProgram } from '../../support/programa.mjs';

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

  await test('a demo sheet conferred in 02.02 and one in 02.04 reach the closing of the competence once, and the '
    + 'register, the closing and the report agree on it', async () => {
    const page = await novaPagina();
    const mes = mesAno(new Date());
    const antes = await esperaCartao(page, 'Ambulatorial - SUS', /Último BPA: \S+/);
    assert.ok(!antes.includes(`Último BPA: ${mes}`), antes);
    // The CID lookup of the launch open on top: "I10" chosen by its description.
    const cid = async () => {
      const dlg = janela(page);
      await dlg.getByText('Localizando CIDs').first().waitFor();
      await dlg.locator('input[type="text"]').first().fill('HIPERTENS');
      await dlg.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      await dlg.locator('.orv-grid tbody tr').getByText('I10', { exact: true }).click();
      await dlg.locator('.orv-grid tbody tr.orv-cur').getByText('I10', { exact: true }).dblclick();
      await page.getByText('Localizando CIDs').first().waitFor({ state: 'detached' });
    };
    const confere = async (caminho, tabTexto, paciente, titulo) => {
      await escolhe(page, caminho, tabTexto);
      const lista = aba(page);
      await lista.getByRole('button', { name: 'Pesquisa', exact: true }).last().click();
      const grade = lista.locator('.orv-grid').first();
      await grade.locator('tbody tr', { hasText: paciente }).first().waitFor();
      await escolheLinha(grade, paciente);
      await lista.getByRole('button', { name: 'Lançar/Conferir', exact: true }).last().click();
      const w = page.locator('.orv-window', { hasText: titulo }).last();
      await w.getByRole('button', { name: 'Salvar', exact: true }).waitFor();
      return w;
    };

    // 02.02: the SUS consultation of RAIMUNDO gets a blood count with its CID.
    const bpa = await confere(['02. Ambulatorial-SUS', '02.02. Produção BPA'], 'Orvalune Amb.', 'RAIMUNDO ALVES TEIXEIRA',
      '.: Produção Ambulatorial');
    const proc = bpa.locator('.orv-grid:visible').first();
    await proc.getByText('Procedim.', { exact: true }).waitFor();
    await bpa.getByRole('button', { name: '[Insert] - Incluir', exact: true }).first().click();
    await proc.locator('tbody tr.orv-cur').waitFor();
    await proc.focus();
    await page.keyboard.type('0202020380');
    await page.keyboard.press('Tab');
    await proc.locator('tbody tr', { hasText: 'HEMOGRAMA COMPLETO' }).waitFor();
    await bpa.getByRole('button', { name: '[F4] - CID', exact: true }).first().click();
    await cid();
    await proc.locator('tbody tr', { hasText: 'HEMOGRAMA COMPLETO' }).filter({ hasText: 'I10' }).waitFor();
    await bpa.getByRole('button', { name: 'Salvar', exact: true }).click();
    await bpa.waitFor({ state: 'detached' });

    // 02.04: MARTA's psychosocial sheet takes the blood count as its procedure.
    const raas = await confere(['02. Ambulatorial-SUS', '02.04. Produção RAAS'], 'Produção RAAS', 'MARTA REGINA FONSECA',
      '.: Produção Psicossocial');
    const procedimento = raas.getByLabel('Procedimento', { exact: true });
    await procedimento.fill('0202020380');
    await procedimento.press('Tab');
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'HEMOGRAMA COMPLETO'));
    await raas.locator('.orv-panel.orv-row', { has: page.getByLabel('CID - Hipótese Diagnóstica', { exact: true }) })
      .getByRole('button', { name: '...', exact: true }).click();
    await cid();
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'I10'));
    await raas.getByRole('button', { name: 'Salvar', exact: true }).click();
    await raas.waitFor({ state: 'detached' });

    // 02.01 lists the competence the closing reads.
    await escolhe(page, ['02. Ambulatorial-SUS', '02.01. Competências'], 'Cad. Competências');
    const registro = aba(page);
    await registro.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const [m, a] = mes.split('/');
    await registro.locator('.orv-grid tbody tr').filter({ hasText: `01/${m}/${a}` }).first().waitFor();

    // 02.03 closes the working unit's competence: each conferred blood count is in the file once.
    await escolhe(page, ['02. Ambulatorial-SUS', '02.03. Fechamento + Exportação BPAMAG'], 'Exp. BPA');
    const fechamento = aba(page);
    await digitaMascara(rotulo(fechamento, 'Competência'), m + a, mes);
    await rotulo(fechamento, 'Competência').press('Tab');
    await fechamento.getByRole('button', { name: 'Somente Atual', exact: true }).click();
    const gerar = fechamento.getByRole('button', { name: 'Faturar e Exportar Produção', exact: true });
    await page.waitForFunction((b) => b && !b.disabled, await gerar.elementHandle());
    const baixado = page.waitForEvent('download');
    await gerar.click();
    const arquivo = (await downloadContents(await baixado)).toString('latin1');
    await ok(page, 'Fechamento e Exportação concluídos com sucesso!');
    // Consolidated lines: code at 27, quantity at 40.
    const linhas = arquivo.split('\r\n').filter((l) => l.startsWith('02') && l.substring(26, 36) === '0202020380');
    assert.equal(linhas.reduce((n, l) => n + Number(l.substring(39, 45)), 0), 2, arquivo);
    // Every tab closed, the start page shows the month just closed.
    const fechar = page.locator('.orv-tab .orv-tab-close:visible');
    for (let n = await fechar.count(); n > 0; n = await fechar.count()) {
      await fechar.first().click();
      await page.waitForFunction((n) => [...document.querySelectorAll('.orv-tab .orv-tab-close')]
        .filter((e) => e.checkVisibility()).length < n, n);
    }
    await esperaCartao(page, 'Ambulatorial - SUS', new RegExp(`Último BPA: ${mes}\\b`));

    // 05.01.02 finds the closed competence and its unit.
    await escolheNoMenu(page, ['05. Relatórios', '05.01. Ambulatorial-SUS', '05.01.02. Procedimentos Faturados']);
    const relatorio = page.locator('.orv-window', { hasText: '.: Relatório de Procedimentos x Quantidade' }).last();
    await relatorio.waitFor();
    const refer = rotulo(relatorio, 'Competência / Apresentação');
    await digitaMascara(refer, m + a, mes);
    await refer.press('Tab');
    await relatorio.locator('.orv-grid tbody tr', { hasText: 'HOSPITAL MUNICIPAL' }).first().waitFor();
    assert.equal(await page.getByText('Competência do BPA não encontrada').count(), 0);
    await page.context().close();
  });
} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
