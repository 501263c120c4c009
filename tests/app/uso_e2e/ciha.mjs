// The CIHA entries of the demo data, as a new user tries them at 1366 x 768 and at 1920 x 1080 on databases
// `orvalune init` made: "04.04. Lançar CIHA " lists TERESA NUNES VALADARES's sheet and SADT order (unified
// codes) in its individualised and consolidated lists; one is given its month (the sheet at 1366, the order
// at 1920); "04.05 Gerar Arquivos CIHA" writes her communication; "04.06. Gerar Arquivo CIHA
// Consolidado" consolidates the day's laboratory exams of both, one record each.
import assert from 'node:assert/strict';
import { digitaMascara, downloadContents, launchBrowser, runner } from '../../support/browser.mjs';
import {
  abaAtiva as aba, escolheNoMenu, paginaNoHospital, startProgram,
} from '../../support/programa.mjs';

const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-ciha-e2e-' });
const { test, finish } = runner();

const hoje = new Date();
const mes = String(hoje.getMonth() + 1).padStart(2, '0') + '/' + hoje.getFullYear();
const [mm, aaaa] = mes.split('/');
const paciente = 'TERESA NUNES VALADARES';

async function escolhe(page, caminho, titulo) {
  await escolheNoMenu(page, caminho);
  await page.locator('.orv-tab.orv-active', { hasText: titulo }).waitFor();
}
const rotulo = (local, texto) => local.getByLabel(texto, { exact: true }).and(local.page().locator(':visible'));
async function ok(page, texto) {
  const m = page.locator('.orv-overlay .orv-window', { hasText: texto }).last();
  await m.waitFor();
  await m.getByRole('button', { name: 'OK', exact: true }).click();
  await m.waitFor({ state: 'detached' });
}

try {
  for (const [largura, altura, tipo, titulo] of [
    [1366, 768, 'FA', '.: Lançar CIH Individualizado - Ficha de Atendimento'],
    [1920, 1080, 'SADT', '.: Lançar CIH Individualizado - Outros Atendimentos'],
  ]) {
    await test(`at ${largura} x ${altura} the demo's sheet and SADT order go through 04.04, 04.05 and 04.06`, async () => {
      const page = await paginaNoHospital(browser, program.urls['1'], { viewport: { width: largura, height: altura } });
      await escolhe(page, ['04. Convênios', '04.04. Lançar CIHA '], 'Lançamento CIHA');
      const lista = aba(page);
      await lista.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      // The attendance to bill in the consolidated list (its laboratory exam) and in the individualised one,
      // opened from there, given its month and saved.
      const doTipo = (grade) => grade.locator('tbody tr', { hasText: paciente })
        .filter({ has: page.locator('td:first-child', { hasText: new RegExp(`^\\s*${tipo}\\s*$`) }) });
      await lista.locator('.orv-tab', { hasText: 'Consolidado' }).click();
      await doTipo(lista.locator('.orv-grid:visible').first()).first().waitFor();
      await lista.locator('.orv-tab', { hasText: 'Individualizado' }).click();
      const grade = lista.locator('.orv-grid:visible').first();
      const linha = doTipo(grade);
      await linha.first().click();
      await grade.locator('tbody tr.orv-cur', { hasText: paciente }).waitFor();
      await lista.getByRole('button', { name: 'Lançar/Abrir AIH', exact: true }).click();
      const form = page.locator('.orv-window', { hasText: titulo }).last();
      const apresentacao = form.getByLabel('Apresentação', { exact: true });
      await apresentacao.waitFor();
      await digitaMascara(apresentacao, mm + aaaa, mes);
      await form.getByRole('button', { name: 'Salvar', exact: true }).click();
      await form.waitFor({ state: 'detached' });
      await rotulo(lista, 'Situação').selectOption('Prontos');
      await lista.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      await grade.locator('tbody tr', { hasText: paciente }).filter({ hasText: mes }).first().waitFor();

      // 04.05: the month's remittance carries her communication, by her national card.
      await escolhe(page, ['04. Convênios', '04.05 Gerar Arquivos CIHA'], 'Exp. CIHA');
      const exporta = aba(page);
      await digitaMascara(rotulo(exporta, 'Apresentação'), mm + aaaa, mes);
      let baixado = page.waitForEvent('download');
      await exporta.getByRole('button', { name: 'Faturar e Criar Arquivo', exact: true }).click();
      let download = await baixado;
      assert.equal(download.suggestedFilename(), `${aaaa}${mm}_CIHA01_V2_REMESSA.TXT`);
      const remessa = (await downloadContents(download)).toString('latin1');
      assert.ok(remessa.includes('283917462050002'), remessa);
      await ok(page, 'Arquivos de Exportação do CIH gerados com sucesso!');

      // 04.06: the unit's consolidated file of the month, a record per exam.
      await escolhe(page, ['04. Convênios', '04.06. Gerar Arquivo CIHA Consolidado'], 'Exp. CIH Consolidado');
      const consolida = aba(page);
      const campo = rotulo(consolida, 'Apresentação');
      await digitaMascara(campo, mm + aaaa, mes);
      await campo.press('Tab');
      baixado = page.waitForEvent('download');
      await consolida.getByRole('button', { name: 'Faturar e Criar Arquivo', exact: true }).click();
      download = await baixado;
      assert.equal(download.suggestedFilename(), `9990011${aaaa}${mm}_C.TXT`);
      const registros = (await downloadContents(download)).toString('latin1').split('\r\n');
      for (const codigo of ['0202020380', '0202010317']) {
        const r = registros.filter((l) => l.startsWith(codigo + mm + aaaa));
        assert.equal(r.length, 1, registros.join('\n'));
        assert.equal(r[0].slice(16, 22).trim(), '1', r[0]);
      }
      await ok(page, 'Arquivo de Exportação do CIH gerado com sucesso!');
      await page.context().close();
    });
  }
} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
