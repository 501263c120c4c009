// A new user's first tries, in headless Chromium against the real program on databases `orvalune init`
// made: files of several megabytes uploaded through the SIGTAP form's dialog over HTTP, one above the
// form's limit refused with its text while the page goes on, the 2025-12 package imported through the
// page and the registers after it (money in its display format, the unified table in the price-table
// filter and register), the report preview's size, the demo insurer admission's figures on its account
// form, the account mirror, the conference summary, the paper hospitalisation summary and the TISS file,
// and the demo insurer patient's sheet billed: its account started, a procedure launched, saved and
// reopened with the same totals.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { digitaMascara, downloadContents, launchBrowser, runner, textoDaPrevia } from '../../support/browser.mjs';
import {
  abaAtiva as aba, escolheNoMenu as escolhe, paginaNoHospital, pesquisaResumoConvenio, startProgram,
} from '../../support/programa.mjs';

const fixtures = process.env.ORVALUNE_FIXTURES;
const pacote2025 = fixtures ? path.join(fixtures, 'sigtap', '202512') : null;
const scratch = mkdtempSync(path.join(tmpdir(), 'orv-uso-e2e-'));

// A zip of `bytes` random bytes stored as they are: its size is the data's and a little more.
function zipDe(nome, bytes) {
  const dados = path.join(scratch, `${nome}.bin`);
  writeFileSync(dados, randomBytes(bytes));
  const zip = path.join(scratch, `${nome}.zip`);
  execFileSync(process.env.ORV_ZIP || 'zip', ['-0', '-j', '-q', zip, dados]);
  return zip;
}

// The browser first: a run without one skips before the program starts.
const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-uso-e2e-' });
const { test, finish } = runner();

// The text of the PDF the preview shows; the preview is closed.
const textoDoPdf = (page) => textoDaPrevia(page.locator('.orv-window', { hasText: 'Visualizar Relatório' }).last());

// A new page in its own session, entered in the hospital; `ops` collects the server's operations.
function novaPagina() {
  return paginaNoHospital(browser, program.urls['1'], {
    antes: (page) => {
      page.ops = [];
      page.on('websocket', (ws) => ws.on('framereceived', (f) => {
        try { page.ops.push(...(JSON.parse(f.payload).ops || [])); } catch { /* not a frame of ours */ }
      }));
    },
  });
}

const mensagem = (page, texto) => page.locator('.orv-overlay .orv-window', { hasText: texto }).last();
async function fechaMensagem(page, texto) {
  const m = mensagem(page, texto);
  await m.waitFor();
  await m.getByRole('button', { name: 'OK', exact: true }).click();
  await m.waitFor({ state: 'detached' });
}

// Opens the SIGTAP form's upload dialog, sends `arquivo` through it and waits for the dialog to close.
async function envia(page, arquivo) {
  await page.getByRole('button', { name: 'Procurar...', exact: true }).first().click();
  const dialogo = page.locator('.orv-upload');
  await dialogo.waitFor();
  await dialogo.locator('input[type=file]').setInputFiles(arquivo);
  await dialogo.getByRole('button', { name: 'Upload', exact: true }).click();
  await dialogo.waitFor({ state: 'detached', timeout: 60000 });
}

const caminho = (page) => page.locator('.orv-field', { has: page.locator('input[readonly]') })
  .filter({ visible: true }).locator('input').first();

try {
  await test('uploads up to the form limit arrive over HTTP; one above it is refused and the page goes on', async () => {
    const page = await novaPagina();
    await escolhe(page, ['06. Atualizações', '06.01. Tabela Unificada de Procedimentos (SUS)']);
    await page.locator('.orv-tab.orv-active', { hasText: 'Atualida Tabelas SIGTAP' }).waitFor();

    // 5 MB: above the web library's own 1 MiB, below the form's 5,120,000 bytes.
    const grande = zipDe('cinco-mega', 5_000_000);
    await envia(page, grande);
    await page.waitForFunction(() => [...document.querySelectorAll('input[readonly]')]
      .some((i) => i.value === 'cinco-mega.zip'));
    // The box shows the file's own name: no server path reaches the page.
    const paginaInteira = await page.content();
    assert.ok(!paginaInteira.includes(program.work), 'a pasta do servidor chegou ao navegador');

    // A browser that sends more than the form takes: the server's answer, on a connection that goes on.
    await page.getByRole('button', { name: 'Procurar...', exact: true }).first().click();
    await page.locator('.orv-upload').waitFor();
    const envio = page.ops.filter((o) => o.op === 'upload').at(-1);
    assert.equal(envio.max, 5120000);
    const resposta = await page.evaluate(async (url) => {
      const r = await fetch(url, { method: 'POST', headers: { 'X-File-Name': 'demais.zip' }, body: new Uint8Array(6_000_000) });
      return [r.status, await r.text()];
    }, envio.url);
    assert.deepEqual(resposta, [413, 'Arquivo grande demais.']);
    // The same dialog still sends the next file.
    const dialogo = page.locator('.orv-upload');
    const pequeno = zipDe('pequeno', 2_000_000);
    await dialogo.locator('input[type=file]').setInputFiles(pequeno);
    await dialogo.getByRole('button', { name: 'Upload', exact: true }).click();
    await dialogo.waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input[readonly]')]
      .some((i) => i.value === 'pequeno.zip'));
    await page.context().close();
  });

  await test('the demo admission shows one set of figures on the form, the printouts and the TISS summary', async () => {
    const page = await novaPagina();
    const hoje = new Date();
    const mes = String(hoje.getMonth() + 1).padStart(2, '0') + '/' + hoje.getFullYear();
    const [mm, aaaa] = mes.split('/');
    const { resumo, linha } = await pesquisaResumoConvenio(page, 'OTÁVIO RIBEIRO LIMA', 'INTER');
    await linha.waitFor();
    await linha.click();
    await resumo.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
    const conta = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de Convênio' }).last();
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();
    await conta.getByText('Valor:', { exact: true }).waitFor();
    assert.match(await conta.innerText(), /Valor:\s*1\.400,50/);

    // The guide header the clerk completes: the month, the request guide and its authorisation.
    await conta.locator('.orv-tab', { hasText: 'Internação' }).first().click();
    const campo = (rotulo) => conta.getByLabel(rotulo, { exact: true }).and(page.locator(':visible')).first();
    await digitaMascara(campo('Apresentação'), mm + aaaa, mes);
    await campo('Guia Solicitação').fill('9001');
    const autorizacao = new Date(hoje.getFullYear(), hoje.getMonth(), hoje.getDate() - 3);
    const dataAutorizacao = [autorizacao.getDate(), autorizacao.getMonth() + 1].map((n) => String(n).padStart(2, '0'))
      .join('/') + '/' + autorizacao.getFullYear();
    await digitaMascara(campo('Data Autorização'), dataAutorizacao.replaceAll('/', ''), dataAutorizacao);
    await campo('Senha').fill('S9001');
    await conta.getByRole('button', { name: 'Salvar', exact: true }).click();
    // "Imprimir após Salvar" comes ticked: the saved account's mirror prints at once.
    const aoSalvar = await textoDoPdf(page);
    assert.match(aoSalvar, /TOTAL GERAL \(C\/ HONORÁRIOS\):\s*1\.400,50/, aoSalvar);
    await conta.waitFor({ state: 'detached' });

    // What a printout lists, summed by the lines that match `padrao` (its last amount).
    const soma = (texto, padrao) => texto.split('\n').filter((l) => padrao.test(l))
      .map((l) => Number(l.trim().match(/([\d.]+,\d\d)$/)[1].replace(/\./g, '').replace(',', '.')))
      .reduce((a, b) => a + b, 0).toFixed(2);
    const valor = (texto, padrao) => (texto.match(padrao) || [])[1];
    const janelaRelatorio = (titulo) => page.locator('.orv-window', { hasText: titulo }).last();

    await escolhe(page, ['05. Relatórios', '05.03. Convênios', '05.03.01. Espelho da Conta']);
    let filtro = janelaRelatorio('.: Espelho da Conta');
    await filtro.getByText('.: Espelho da Conta').waitFor();
    await digitaMascara(filtro.getByLabel('Competência/Apresentação', { exact: true }), mm + aaaa, mes);
    await filtro.getByLabel('De', { exact: true }).fill('1');
    await filtro.getByLabel('Até', { exact: true }).fill('1');
    await filtro.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const espelho = await textoDoPdf(page);
    // The daily rate once, under its group; the visit and the blood count under SADT; the total their sum.
    assert.equal(soma(espelho, /DIÁRIA DE APARTAMENTO .*[\d.]+,\d\d\s*$/), '1260.00', espelho);
    assert.equal(soma(espelho, /VISITA HOSPITALAR .*[\d.]+,\d\d\s*$/), '124.00', espelho);
    assert.equal(soma(espelho, /HEMOGRAMA COMPLETO .*[\d.]+,\d\d\s*$/), '16.50', espelho);
    assert.equal(valor(espelho, /SERVIÇOS HOSPITALARES \(DIÁRIAS E TAXAS\):\s*([\d.]+,\d\d)/), '1.260,00', espelho);
    assert.equal(valor(espelho, /SERVIÇOS HOSPITALARES \(SADT\):\s*([\d.]+,\d\d)/), '140,50', espelho);
    assert.equal(valor(espelho, /TOTAL GERAL \(C\/ HONORÁRIOS\):\s*([\d.]+,\d\d)/), '1.400,50', espelho);
    await filtro.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await filtro.waitFor({ state: 'detached' });

    await escolhe(page, ['05. Relatórios', '05.03. Convênios', '05.03.07. Resumo de Conferência de Convênios']);
    filtro = janelaRelatorio('.: Resumo de Conferência de Convênio');
    await filtro.getByText('.: Resumo de Conferência de Convênio').waitFor();
    await digitaMascara(filtro.getByLabel('Competência/Apresentação', { exact: true }), mm + aaaa, mes);
    const numeroConta = filtro.locator('.orv-panel-title', { hasText: /^Conta$/ }).locator('xpath=..')
      .locator('input').first();
    await numeroConta.fill('1');
    await numeroConta.press('Tab');
    await filtro.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const conferencia = await textoDoPdf(page);
    // Each launch once: the visit, the blood count and the daily rate, and the total their sum.
    assert.equal(soma(conferencia, /VISITA HOSPITALAR .*[\d.]+,\d\d\s*$/), '124.00', conferencia);
    assert.equal(soma(conferencia, /HEMOGRAMA COMPLETO .*[\d.]+,\d\d\s*$/), '16.50', conferencia);
    assert.equal(soma(conferencia, /DIÁRIA DE APARTAMENTO .*[\d.]+,\d\d\s*$/), '1260.00', conferencia);
    assert.equal(valor(conferencia, /Total:\s*([\d.]+,\d\d)/), '1.400,50', conferencia);
    await filtro.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await filtro.waitFor({ state: 'detached' });

    // The paper hospitalisation summary: the two procedure lines and boxes 74 to 80.
    await escolhe(page, ['05. Relatórios', '05.03. Convênios', '05.03.02. Guia de Resumo da Internação']);
    filtro = janelaRelatorio('.: Resumo de Internações');
    await filtro.getByText('.: Resumo de Internações').waitFor();
    await digitaMascara(filtro.getByLabel('Competência/Apresentação', { exact: true }), mm + aaaa, mes);
    await filtro.getByLabel('De', { exact: true }).fill('1');
    await filtro.getByLabel('Até', { exact: true }).fill('1');
    await filtro.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const papel = await textoDoPdf(page);
    assert.equal(soma(papel, /(?:VISITA HOSPITALAR|HEMOGRAMA COMPLETO) .*[\d.]+,\d\d\s*$/), '140.50', papel);
    assert.match(papel, /140,50 1\.260,00 0,00 0,00 0,00 0,00 1\.400,50/, papel);
    await filtro.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await filtro.waitFor({ state: 'detached' });

    // The TISS batch of the month: the summary guide's totals add up its lines.
    await escolhe(page, ['04. Convênios', '04.02. Gerar Arquivos TISS']);
    await page.locator('.orv-tab.orv-active', { hasText: 'Gera Guia TISS' }).waitFor();
    const tiss = aba(page);
    await digitaMascara(tiss.getByLabel('Apresentação', { exact: true }), mm + aaaa, mes);
    await tiss.getByLabel('Convênio', { exact: true }).fill('3');
    await tiss.getByRole('button', { name: 'Abrir Contas', exact: true }).click();
    await tiss.locator('.orv-grid tbody tr', { hasText: 'OTÁVIO RIBEIRO LIMA' }).waitFor();
    await tiss.getByLabel('Versão TISS:', { exact: true }).selectOption({ label: 'V4.01.00' });
    const baixados = [];
    page.on('download', (d) => baixados.push(d));
    await tiss.getByRole('button', { name: 'Gerar Arquivos', exact: true }).click();
    await mensagem(page, 'Arquivo(s) gerado(s) com sucesso!').waitFor();
    for (let i = 0; i < 50 && !baixados.some((d) => d.suggestedFilename().includes('_INTERNACAO')); ++i)
      await page.waitForTimeout(100);
    await fechaMensagem(page, 'Arquivo(s) gerado(s) com sucesso!');
    const internacao = baixados.find((d) => d.suggestedFilename().includes('_INTERNACAO'));
    assert.ok(internacao, baixados.map((d) => d.suggestedFilename()).join(', '));
    const xml = path.join(scratch, internacao.suggestedFilename());
    writeFileSync(xml, await downloadContents(internacao));
    if (fixtures && existsSync(path.join(fixtures, 'tiss-xsd'))) {
      execFileSync('xmllint', ['--nonet', '--noout', '--schema', path.join(fixtures, 'tiss-xsd', 'tissV4_01_00.xsd'),
        xml], { stdio: 'pipe' });
    }
    const guia = readFileSync(xml, 'latin1');
    const elemento = (nome) => (guia.match(new RegExp(`<ans:${nome}>([^<]*)</ans:${nome}>`)) || [])[1];
    assert.equal(elemento('valorProcedimentos'), '140.50', guia);
    assert.equal(elemento('valorDiarias'), '1260.00', guia);
    assert.equal(elemento('valorTotalGeral'), '1400.50', guia);
    // The procedure lines and the other expenses, each summed apart.
    const somaXml = (bloco) => [...(guia.match(new RegExp(`<ans:${bloco}>[\\s\\S]*?</ans:${bloco}>`)) || [''])[0]
      .matchAll(/<ans:valorTotal>([\d.]+)<\/ans:valorTotal>/g)].reduce((a, m) => a + Number(m[1]), 0).toFixed(2);
    assert.equal(somaXml('procedimentosExecutados'), '140.50', guia);
    assert.equal(somaXml('outrasDespesas'), '1260.00', guia);
    await page.context().close();
  });

  await test("the demo insurer patient's sheet is billed: account started, a procedure launched, saved, reopened", async () => {
    const page = await novaPagina();
    const { resumo, linha } = await pesquisaResumoConvenio(page);
    await linha.waitFor();

    // The list's print: the preview takes most of the window.
    await resumo.getByRole('button', { name: 'Lista', exact: true }).click();
    const visualizar = page.locator('.orv-window', { hasText: 'Visualizar Relatório' }).last();
    await visualizar.waitFor();
    const quadro = await visualizar.locator('iframe').boundingBox();
    const janela = page.viewportSize();
    assert.ok(quadro.width * quadro.height >= 0.75 * janela.width * janela.height,
      `quadro de ${quadro.width} x ${quadro.height}`);
    await visualizar.getByRole('button', { name: 'Sair', exact: true }).click();
    await visualizar.waitFor({ state: 'detached' });

    await linha.click();
    await resumo.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
    let conta = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de Convênio' }).last();
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();
    const totais = async () => {
      const out = {};
      for (const rotulo of ['Honorários', 'Procedimentos', 'Diárias']) {
        out[rotulo] = await conta.getByLabel(rotulo, { exact: true }).inputValue();
      }
      return out;
    };
    // The sheet's consultation and blood count come valued at the insurer's prices.
    await conta.getByText('Procedimentos e OPM').click();
    const grade = conta.locator('.orv-grid:visible').first();
    await grade.locator('tbody tr').first().waitFor();
    assert.equal(await grade.locator('tbody tr').count(), 2);
    const iniciais = await totais();

    // One more procedure launched by keyboard: the professional (F2) and the procedure (F7).
    await grade.focus();
    await page.keyboard.press('Insert');
    const janelaTopo = () => page.locator('.orv-overlay.orv-modal .orv-window').last();
    await page.keyboard.press('F2');
    let dlg = janelaTopo();
    await dlg.getByText('Localizando Profissional').first().waitFor();
    await dlg.locator('input[type="text"]').first().fill('MARINA');
    await dlg.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    // The row made current first, as a user's eye would wait for the list to settle.
    await dlg.locator('.orv-grid tbody tr').getByText('MARINA SOUZA CASTRO', { exact: true }).click();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText('MARINA SOUZA CASTRO', { exact: true }).waitFor();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText('MARINA SOUZA CASTRO', { exact: true }).dblclick();
    await page.getByText('Localizando Profissional').first().waitFor({ state: 'detached' });
    const escolheEcg = async () => {
      await grade.focus();
      await page.keyboard.press('F7');
      dlg = janelaTopo();
      await dlg.getByText('.: Pesquisa Procedimento').first().waitFor();
      await dlg.locator('input[type="text"]').first().fill('ECG');
      await dlg.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      // The row made current first, as a user's eye would wait for the list to settle.
      await dlg.locator('.orv-grid tbody tr').getByText('ECG CONVENCIONAL DE ATÉ 12 DERIVAÇÕES', { exact: true }).click();
      await dlg.locator('.orv-grid tbody tr.orv-cur').getByText('ECG CONVENCIONAL DE ATÉ 12 DERIVAÇÕES', { exact: true }).waitFor();
      await dlg.locator('.orv-grid tbody tr.orv-cur').getByText('ECG CONVENCIONAL DE ATÉ 12 DERIVAÇÕES', { exact: true }).dblclick();
      await page.getByText('.: Pesquisa Procedimento').first().waitFor({ state: 'detached' });
    };
    await escolheEcg();
    await grade.focus();
    await page.keyboard.press('ArrowDown');
    // Posted, the launch counts in the totals, and Down opened the next one with its date.
    let antes = iniciais;
    for (let i = 0; i < 100 && JSON.stringify(antes) === JSON.stringify(iniciais); ++i) {
      await page.waitForTimeout(100);
      antes = await totais();
    }
    assert.notDeepEqual(antes, iniciais);
    assert.equal(await grade.locator('tbody tr').count(), 4);
    assert.match(await grade.locator('tbody tr').nth(3).innerText(), /\d\d\/\d\d\/\d{4}/);

    // The next launch without its professional: Down says so and opens none; Esc drops it.
    await escolheEcg();
    await grade.focus();
    await page.keyboard.press('ArrowDown');
    await fechaMensagem(page, 'Informe o profissional/prestador que realizou o procedimento!');
    assert.equal(await grade.locator('tbody tr').count(), 4);
    await grade.focus();
    await page.keyboard.press('Escape');
    await page.waitForFunction((g) => g.querySelectorAll('tbody tr').length === 3, await grade.elementHandle());
    assert.deepEqual(await totais(), antes);

    // The guide header the user completes: the month of presentation and the kind of exit.
    await conta.locator('.orv-tab', { hasText: 'Atendimento Ambulatorial' }).first().click();
    const campo = (rotulo) => conta.getByLabel(rotulo, { exact: true }).and(page.locator(':visible'));
    const hoje = new Date();
    const apresentacao = campo('Apresentação').first();
    const competencia = String(hoje.getMonth() + 1).padStart(2, '0') + '/' + hoje.getFullYear();
    await digitaMascara(apresentacao, competencia.replace('/', ''), competencia);
    await campo('Tipo').nth(1).fill('5');
    await campo('Tipo').nth(1).press('Tab');
    await conta.getByRole('button', { name: 'Salvar', exact: true }).click();
    // "Imprimir após Salvar" comes ticked: the saved account's mirror prints at once.
    const espelho = await textoDoPdf(page);
    const numero = (espelho.match(/Nº Conta:\s*(\d+)/) || [])[1];
    assert.ok(numero, espelho);
    assert.match(espelho, /ESPELHO DA CONTA/);
    assert.match(espelho, /Paciente: HELENA CASTRO MOREIRA/);
    assert.match(espelho, /TOTAL GERAL \(C\/ HONORÁRIOS\):\s*[\d.]+,\d\d/);
    // The mirror's totals are the account's group totals as the form showed them.
    const noEspelho = (rotulo) => (espelho.match(new RegExp(`${rotulo}\\s*([\\d.]+,\\d\\d)`)) || [])[1];
    assert.equal(noEspelho('SERVIÇOS HOSPITALARES \\(SADT\\):'), antes['Procedimentos'], espelho);
    assert.equal(noEspelho('HONORÁRIOS MÉDICOS E LABORATÓRIOS'), antes['Honorários'], espelho);
    await conta.waitFor({ state: 'detached' });

    await page.waitForFunction((n) => [...document.querySelectorAll('.orv-grid tbody tr')]
      .some((tr) => tr.innerText.includes('HELENA CASTRO MOREIRA') && tr.innerText.includes(n)), numero);
    const linhaConta = resumo.locator('.orv-grid tbody tr', { hasText: 'HELENA CASTRO MOREIRA' }).filter({ hasText: numero });
    // The summary's "Espelho da Conta" prints the chosen row's account at once.
    await linhaConta.click();
    await resumo.getByRole('button', { name: 'Espelho da Conta', exact: true }).click();
    const doResumo = await textoDoPdf(page);
    assert.match(doResumo, new RegExp(`Nº Conta:\\s*${numero}\\b`));
    assert.equal(doResumo.match(/TOTAL GERAL \(C\/ HONORÁRIOS\):\s*([\d.]+,\d\d)/)[1],
      espelho.match(/TOTAL GERAL \(C\/ HONORÁRIOS\):\s*([\d.]+,\d\d)/)[1]);

    // The guide menu: month, insurer and account typed, the mirror chosen, its filters filled in.
    const mes = String(hoje.getMonth() + 1).padStart(2, '0') + '/' + hoje.getFullYear();
    await escolhe(page, ['04. Convênios', '04.03. Impressão de Guias TISS']);
    await page.locator('.orv-tab.orv-active', { hasText: 'Impressão Guias' }).waitFor();
    const guias = aba(page);
    const mesGuias = guias.getByLabel('Mês Referência', { exact: true });
    await digitaMascara(mesGuias, mes.replace('/', ''), mes);
    await guias.getByLabel('Convênio', { exact: true }).fill('2');
    await guias.getByLabel('Conta(s)', { exact: true }).fill(numero);
    await guias.locator('input').filter({ visible: true }).nth(3).fill(numero);
    await guias.locator('select').filter({ visible: true }).first().selectOption('Espelho da Conta');
    await guias.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const filtro = page.locator('.orv-window', { hasText: '.: Espelho da Conta' }).last();
    await filtro.getByText('.: Espelho da Conta').waitFor();
    assert.equal(await filtro.getByLabel('Competência/Apresentação', { exact: true }).inputValue(), mes);
    assert.equal(await filtro.getByLabel('De', { exact: true }).inputValue(), numero);
    assert.equal(await filtro.getByLabel('Até', { exact: true }).inputValue(), numero);
    await filtro.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const doMenu = await textoDoPdf(page);
    assert.match(doMenu, new RegExp(`Nº Conta:\\s*${numero}\\b`));
    assert.match(doMenu, /Paciente: HELENA CASTRO MOREIRA/);
    await filtro.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await filtro.waitFor({ state: 'detached' });
    await page.locator('.orv-tab', { hasText: 'Ovl. Convênios' }).click();

    await linhaConta.click();
    await resumo.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
    conta = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de Convênio' }).last();
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();
    await conta.getByText('Procedimentos e OPM').click();
    await conta.locator('.orv-grid:visible').first().locator('tbody tr').nth(2).waitFor();
    assert.deepEqual(await totais(), antes);
    await page.context().close();
  });

  if (pacote2025 && existsSync(pacote2025)) {
    await test('the 2025-12 package imported through the page fills the registers with their formats', async () => {
      const zip = path.join(scratch, 'TabelaUnificada_202512.zip');
      const arquivos = readdirSync(pacote2025).map((n) => path.join(pacote2025, n));
      execFileSync(process.env.ORV_ZIP || 'zip', ['-j', '-q', zip, ...arquivos]);
      const page = await novaPagina();
      await escolhe(page, ['06. Atualizações', '06.01. Tabela Unificada de Procedimentos (SUS)']);
      await page.locator('.orv-tab.orv-active', { hasText: 'Atualida Tabelas SIGTAP' }).waitFor();
      await envia(page, zip);
      await page.waitForFunction(() => [...document.querySelectorAll('input[readonly]')]
        .some((i) => i.value === 'TabelaUnificada_202512.zip'));
      // The registers of the unified table: its procedures among them.
      await page.locator('select').filter({ visible: true }).first().selectOption('Somente Cadastros da Unificada');
      await page.getByRole('button', { name: 'Iniciar', exact: true }).click();
      const pergunta = mensagem(page, 'Confirma Atualização da Tabela Unificada?');
      await pergunta.getByRole('button', { name: 'Sim', exact: true }).click();
      await mensagem(page, 'Atualização Realizada com Sucesso!').waitFor({ timeout: 600000 });
      await fechaMensagem(page, 'Atualização Realizada com Sucesso!');

      // The procedure register: the unified table in its filter, a procedure's values in reais.
      await escolhe(page, ['01. Cadastros', '01.03. Procedimentos']);
      await page.locator('.orv-tab.orv-active', { hasText: 'Cad. Procedimentos' }).waitFor();
      const cadastro = aba(page);
      const filtro = cadastro.locator('select').filter({ visible: true }).first();
      const opcoes = await filtro.locator('option').allTextContents();
      assert.ok(opcoes.includes('UNIFICADA'), `opções: ${opcoes}`);
      await filtro.selectOption('UNIFICADA');
      await cadastro.getByLabel('Código', { exact: true }).filter({ visible: true }).fill('0401010015');
      await cadastro.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      const linha = cadastro.locator('.orv-grid tbody tr', { hasText: '0401010015' });
      await linha.waitFor();
      // The list's SUS price in reais: SH 32,40 plus SA 32,40.
      await linha.getByText('64,80', { exact: true }).waitFor();
      await linha.dblclick();
      const campo = (rotulo, n = 0) => cadastro.getByLabel(rotulo, { exact: true }).filter({ visible: true }).nth(n);
      await campo('$ Hospitalar').waitFor();
      // Curativo grau II: SH 32,40, SA 32,40, SP 0.
      assert.deepEqual(
        [await campo('$ Hospitalar').inputValue(), await campo('$ Ambulatorial').inputValue(),
          await campo('$ Profissional').inputValue(), await campo('$ Total', 0).inputValue(),
          await campo('$ Total', 1).inputValue()],
        ['32,40', '32,40', '0,00', '32,40', '32,40']);

      // The price-table register finds the unified table.
      await escolhe(page, ['01. Cadastros', '01.02. Tabelas']);
      await page.locator('.orv-tab.orv-active', { hasText: 'Cad. Tab. Proced.' }).waitFor();
      const tabelas = aba(page);
      await tabelas.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      await tabelas.locator('.orv-grid tbody tr', { hasText: 'UNIFICADA' }).waitFor();
      await page.context().close();
    });
  } else {
    console.log('sem ORVALUNE_FIXTURES: a importação do pacote 2025-12 não foi feita');
  }
} finally {
  await browser.close();
  await program.stop();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(finish());
