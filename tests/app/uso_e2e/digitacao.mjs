// A clerk's session, in headless Chromium against the real program on databases `orvalune init` made: keys
// typed the moment a form opens land whole in its first box and its mask, a closed tab takes its messages
// with it, and the launch grid answers bad numbers in Portuguese.
import assert from 'node:assert/strict';
import { launchBrowser, runner } from '../../support/browser.mjs';
import {
  abaAtiva as aba, escolheNoMenu as escolhe, paginaNoHospital, pesquisaResumoConvenio, startProgram,
} from '../../support/programa.mjs';

const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-digitacao-e2e-' });
const { test, finish } = runner();

const novaPagina = () => paginaNoHospital(browser, program.urls['1']);

const ocioso = (page) => page.waitForFunction(() => !document.body.classList.contains('orv-busy'));

try {
  // The keys go to the page right after the menu's click, while the server still builds the form, with
  // no click in the box: they wait for the form, which comes focused and masked, and no later frame of
  // the server's takes the typing back.
  for (const { menu, titulo, rotulo } of [
    { menu: ['04. Convênios', '04.02. Gerar Arquivos TISS'], titulo: 'Gera Guia TISS', rotulo: 'Apresentação' },
    { menu: ['02. Ambulatorial-SUS', '02.05. Fechamento + Exportação RAAS'], titulo: 'Exp. RAAS', rotulo: 'Competência' },
  ]) {
    await test(`"122026" typed at once into ${menu.at(-1)}'s first box reads "12/2026" in 20 tries out of 20`, async () => {
      const page = await novaPagina();
      const lidos = [];
      for (let tentativa = 0; tentativa < 20; ++tentativa) {
        await escolhe(page, menu);
        await page.keyboard.type('122026');
        const cabeca = page.locator('.orv-tab.orv-active', { hasText: titulo });
        await cabeca.waitFor();
        await ocioso(page);
        const caixa = aba(page).getByLabel(rotulo, { exact: true });
        lidos.push(await caixa.inputValue());
        // Emptied before the tab closes, so the box's exit finds nothing to check.
        await caixa.press('Control+a');
        await caixa.press('Backspace');
        await cabeca.locator('.orv-tab-close').click();
        await cabeca.waitFor({ state: 'detached' });
        await ocioso(page);
      }
      assert.deepEqual(lidos, Array(20).fill('12/2026'));
      await page.context().close();
    });
  }

  // A competence without its row is told on the box's exit; closing the tab takes those messages along.
  await test("a closed tab's messages close with it", async () => {
    const page = await novaPagina();
    const texto = 'Competência não encontrada. Verifique no menu Ambulatorial-SUS>Competências!';
    const mensagens = page.locator('.orv-msgbox', { hasText: texto });
    await escolhe(page, ['02. Ambulatorial-SUS', '02.05. Fechamento + Exportação RAAS']);
    const cabeca = page.locator('.orv-tab.orv-active', { hasText: 'Exp. RAAS' });
    await cabeca.waitFor();
    const caixa = aba(page).getByLabel('Competência', { exact: true });
    await caixa.click();
    await caixa.pressSequentially('011990');
    await page.keyboard.press('Tab');
    await mensagens.first().waitFor();
    await cabeca.locator('.orv-tab-close').click();
    await cabeca.waitFor({ state: 'detached' });
    await ocioso(page);
    await mensagens.first().waitFor({ state: 'detached' });
    assert.equal(await mensagens.count(), 0);
    await page.context().close();
  });

  // The launch grid's numbers take the platform's conversion text in Portuguese.
  await test('the launch grid\'s "abc" gives the Portuguese text', async () => {
    const page = await novaPagina();
    const { resumo, linha } = await pesquisaResumoConvenio(page);
    await linha.click();
    await resumo.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
    const conta = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de Convênio' }).last();
    await conta.getByText('Procedimentos e OPM').click();
    const grade = conta.locator('.orv-grid:visible').first();
    await grade.locator('tbody tr').first().waitFor();
    const coluna = await grade.locator('th').evaluateAll((ths) => ths.findIndex((th) => th.textContent.trim() === 'Realizados'));
    assert.ok(coluna >= 0, 'coluna "Realizados" ausente');
    await grade.locator(`tbody tr[data-r="1"] td[data-c="${coluna}"]`).click();
    await grade.locator('tr.orv-cur[data-r="1"]').waitFor();
    // The cell refuses letters as they are typed; a browser that lets them through still gets them told.
    await page.keyboard.type('1');
    await grade.locator('td input').evaluate((i) => { i.value = 'abc'; });
    await page.keyboard.press('Enter');
    const aviso = page.locator('.orv-msgbox', { hasText: "'abc' não é um número válido" });
    await aviso.waitFor();
    assert.ok(!/is not a valid/.test(await aviso.innerText()));
    await page.context().close();
  });

} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
