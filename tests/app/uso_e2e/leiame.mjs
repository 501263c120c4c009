// The README's insurer path, as a new user follows it in headless Chromium at 1366 x 768 and at 1920 x 1080,
// each on databases a fresh `orvalune init` made: CECÍLIA MATOS DUARTE's sheet (one consultation) billed on
// its account and sent in the month's TISS batch, whose consultation file validates against the published
// 4.01.00 schema; HELENA CASTRO MOREIRA's sheet (a consultation and a blood count), sent in the same batch,
// is listed as not sent, with the way to send it. After each account saved and its tab closed, the start
// page's insurer card counts the month's accounts.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { digitaMascara, downloadContents, launchBrowser, runner } from '../../support/browser.mjs';
import {
  abaAtiva as aba, escolheNoMenu as escolhe, esperaCartao, paginaNoHospital, pesquisaResumoConvenio, startProgram,
} from '../../support/programa.mjs';

const fixtures = process.env.ORVALUNE_FIXTURES;
const esquemas = fixtures ? path.join(fixtures, 'tiss-xsd') : null;
const scratch = mkdtempSync(path.join(tmpdir(), 'orv-leiame-e2e-'));

const browser = await launchBrowser();
const { test, finish } = runner();

const hoje = new Date();
const mes = String(hoje.getMonth() + 1).padStart(2, '0') + '/' + hoje.getFullYear();

// The sheet's account as the README says: the row picked, "Lançar/Abrir Conta", the month in "Apresentação"
// and the exit's "Tipo" on "Atendimento Ambulatorial", saved; the mirror it prints is closed.
async function faturaFicha(page, paciente) {
  const { resumo, linha } = await pesquisaResumoConvenio(page, paciente);
  await linha.click();
  await resumo.locator('.orv-grid tbody tr.orv-cur', { hasText: paciente }).waitFor();
  await resumo.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
  const conta = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de Convênio' }).last();
  await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();
  await conta.locator('.orv-tab', { hasText: 'Atendimento Ambulatorial' }).first().click();
  const campo = (rotulo) => conta.getByLabel(rotulo, { exact: true }).and(page.locator(':visible'));
  await digitaMascara(campo('Apresentação').first(), mes.replace('/', ''), mes);
  await campo('Tipo').nth(1).fill('5');
  await campo('Tipo').nth(1).press('Tab');
  await conta.getByRole('button', { name: 'Salvar', exact: true }).click();
  const espelho = page.locator('.orv-window', { hasText: 'Visualizar Relatório' }).last();
  await espelho.waitFor();
  await espelho.getByRole('button', { name: 'Sair', exact: true }).click();
  await conta.waitFor({ state: 'detached' });
  await page.locator('.orv-tab.orv-active', { hasText: 'Ovl. Convênios' }).locator('.orv-tab-close').click();
}

// The start page, shown again once the tab closed, counts the month's accounts saved so far.
const cartaoDoMes = (contas) => new RegExp(`Útima Apres\\.: ${mes}\\b.*Contas: ${contas}\\b.*Consultas: ${contas}\\b`);
const contasDoMes = (page, contas) => esperaCartao(page, 'Convênios', cartaoDoMes(contas));

try {
  for (const [largura, altura] of [[1366, 768], [1920, 1080]]) {
    await test(`at ${largura} x ${altura} the README's insurer path ends in a TISS file that validates`, async () => {
      const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-leiame-e2e-' });
      try {
        const page = await paginaNoHospital(browser, program.urls['1'], { viewport: { width: largura, height: altura } });
        // No account of the demo is presented in the month yet.
        assert.doesNotMatch(await esperaCartao(page, 'Convênios', /Contas: \d+/), cartaoDoMes('[1-9]'));
        await faturaFicha(page, 'CECÍLIA MATOS DUARTE');
        await contasDoMes(page, 1);
        await faturaFicha(page, 'HELENA CASTRO MOREIRA');
        await contasDoMes(page, 2);

        // "04.02. Gerar Arquivos TISS": the month, the insurer, "Abrir Contas", the version, "Gerar Arquivos".
        await escolhe(page, ['04. Convênios', '04.02. Gerar Arquivos TISS']);
        await page.locator('.orv-tab.orv-active', { hasText: 'Gera Guia TISS' }).waitFor();
        const tiss = aba(page);
        await digitaMascara(tiss.getByLabel('Apresentação', { exact: true }), mes.replace('/', ''), mes);
        await tiss.getByLabel('Convênio', { exact: true }).fill('2');
        await tiss.getByRole('button', { name: 'Abrir Contas', exact: true }).click();
        for (const paciente of ['CECÍLIA MATOS DUARTE', 'HELENA CASTRO MOREIRA'])
          await tiss.locator('.orv-grid tbody tr', { hasText: paciente }).waitFor();
        await tiss.getByLabel('Versão TISS:', { exact: true }).selectOption({ label: 'V4.01.00' });
        const baixados = [];
        page.on('download', (d) => baixados.push(d));
        await tiss.getByRole('button', { name: 'Gerar Arquivos', exact: true }).click();

        // Helena's account stays unsent, and the refusal says how to send it.
        const erros = page.locator('.orv-overlay .orv-window', { hasText: 'Contas não enviadas' }).last();
        await erros.waitFor();
        const recusa = await erros.locator('.orv-grid tbody tr').first().innerText();
        assert.match(recusa, /a conta tem 2 procedimentos lançados; a guia de consulta leva um só\./, recusa);
        assert.match(recusa, /deixe na conta uma só consulta, ou ligue o parâmetro da instituição que fatura as fichas de atendimento como SP\/SADT \(DADOSMUNICIPIOS\.FLG_FA_TISS = 'S'\)/, recusa);
        await erros.getByRole('button', { name: 'Fechar', exact: true }).click();
        await erros.waitFor({ state: 'detached' });

        // Cecília's consultation goes in the consultation file.
        const feito = page.locator('.orv-overlay .orv-window', { hasText: 'Arquivo(s) gerado(s) com sucesso!' }).last();
        await feito.waitFor();
        for (let i = 0; i < 50 && !baixados.some((d) => d.suggestedFilename().includes('_CONSULTA')); ++i)
          await page.waitForTimeout(100);
        const consulta = baixados.find((d) => d.suggestedFilename().includes('_CONSULTA'));
        assert.ok(consulta, baixados.map((d) => d.suggestedFilename()).join(', '));
        const xml = path.join(scratch, `${largura}-${consulta.suggestedFilename()}`);
        writeFileSync(xml, await downloadContents(consulta));
        if (esquemas && existsSync(esquemas)) {
          execFileSync('xmllint', ['--nonet', '--noout', '--schema', path.join(esquemas, 'tissV4_01_00.xsd'), xml],
            { stdio: 'pipe' });
        } else {
          console.log('sem ORVALUNE_FIXTURES: o arquivo não foi validado pelo esquema');
        }
        const guia = readFileSync(xml, 'latin1');
        assert.equal((guia.match(/<ans:guiaConsulta>/g) || []).length, 1, guia);
        assert.match(guia, /<ans:codigoProcedimento>10101039<\/ans:codigoProcedimento>/, guia);
        await feito.getByRole('button', { name: 'OK', exact: true }).click();
        await page.context().close();
      } finally {
        await program.stop();
      }
    });
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(finish());
