// A clerk's boxes, in headless Chromium at 1366x768 and 1920x1080 against the real program on databases
// `orvalune init` made: number and month boxes refuse letters as they are typed, an impossible date stops the
// insurer summary's search, a report's filter box takes no more than its column holds, a reload keeps the box being
// typed in, a notice blocks nothing, 04.06 counts the end date typed over its prefilled one, and a masked box
// clicked and typed at once takes every key, its failed check told once.
import assert from 'node:assert/strict';
import { launchBrowser, runner } from '../../support/browser.mjs';
import {
  abaAtiva as aba, escolheNoMenu as escolhe, paginaNoHospital, pesquisaResumoConvenio, startProgram,
} from '../../support/programa.mjs';

const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-caixas-e2e-' });
const { test, finish } = runner();

const TAMANHOS = [{ width: 1366, height: 768 }, { width: 1920, height: 1080 }];

const ocioso = (page) => page.waitForFunction(() => !document.body.classList.contains('orv-busy'));

// The tab a menu entry opens, once the page has nothing on its way to the server.
async function abre(page, caminho, titulo) {
  await escolhe(page, caminho);
  const cabeca = page.locator('.orv-tab.orv-active', { hasText: titulo });
  await cabeca.waitFor();
  await ocioso(page);
  return cabeca;
}

async function fechaAba(page, cabeca) {
  await cabeca.locator('.orv-tab-close').click();
  await cabeca.waitFor({ state: 'detached' });
  await ocioso(page);
}

// The message boxes showing `texto`.
const mensagens = (page, texto) => page.locator('.orv-msgbox', { hasText: texto });

// The inputs of a panel of the open tab by its title ("Mês/Ano").
const caixasDoPainel = (page, titulo) =>
  aba(page).locator('.orv-panel').filter({ has: page.locator(':scope > .orv-panel-title', { hasText: titulo }) })
    .locator('input.orv-input');

try {
  for (const viewport of TAMANHOS) {
    const tamanho = `${viewport.width}x${viewport.height}`;
    const novaPagina = (opcoes = {}) => paginaNoHospital(browser, program.urls['1'], { viewport, ...opcoes });

    await test(`${tamanho}: number, month and year boxes take only what they hold as they are typed`, async () => {
      const page = await novaPagina({ permissions: ['clipboard-read', 'clipboard-write'] });
      // A text pasted over the box's own: a spreadsheet's cell comes with its line break.
      const cola = async (caixa, texto) => {
        await page.evaluate((t) => navigator.clipboard.writeText(t), texto);
        await caixa.click();
        await caixa.press('Control+a');
        await page.keyboard.press('Control+V');
        return caixa.inputValue();
      };
      await abre(page, ['02. Ambulatorial-SUS', '02.01. Competências'], 'Cad. Competências');
      // The search boxes.
      for (const [rotulo, digitado, lido] of [['Mês', 'ab', ''], ['Ano', '20x6', '206']]) {
        const caixa = aba(page).getByLabel(rotulo, { exact: true });
        await caixa.fill('');
        await caixa.pressSequentially(digitado);
        assert.equal(await caixa.inputValue(), lido, `pesquisa ${rotulo}`);
      }
      // The record's "Mês/Ano", typed and pasted.
      await aba(page).getByRole('button', { name: 'Inserir', exact: true }).click();
      await ocioso(page);
      const [mes, ano] = [caixasDoPainel(page, 'Mês/Ano').nth(0), caixasDoPainel(page, 'Mês/Ano').nth(1)];
      await mes.click();
      await mes.pressSequentially('ab');
      assert.equal(await mes.inputValue(), '');
      await ano.click();
      await ano.pressSequentially('20x6');
      assert.equal(await ano.inputValue(), '206');
      await ano.fill('');
      await page.keyboard.insertText('2O26');
      assert.equal(await ano.inputValue(), '');
      for (const [caixa, colado, lido] of [[mes, ' 12 ', '12'], [ano, '2026\n', '2026'],
        [mes, '12/2026', '12']]) {
        assert.equal(await cola(caixa, colado), lido, JSON.stringify(colado));
      }
      await aba(page).getByRole('button', { name: 'Cancelar', exact: true }).click();
      await ocioso(page);
      // The code boxes of the insurer summary's search.
      await abre(page, ['04. Convênios', '04.01. Lançar Conta'], 'Ovl. Convênios');
      for (const rotulo of ['Convênio', 'Conta', 'Paciente']) {
        const caixa = aba(page).getByLabel(rotulo, { exact: true });
        await caixa.click();
        await caixa.pressSequentially('1a2,');
        assert.equal(await caixa.inputValue(), '12', rotulo);
      }
      // A record's box of a number field: digits, one comma, a sign only in front.
      await abre(page, ['01. Cadastros', '01.04. Coeficientes'], 'Cad. Coeficientes');
      await aba(page).getByRole('button', { name: 'Inserir', exact: true }).click();
      await ocioso(page);
      const valor = aba(page).getByLabel('Valor', { exact: true });
      await valor.click();
      await valor.pressSequentially('1a2,5,x-');
      assert.equal(await valor.inputValue(), '12,5');
      for (const [colado, lido] of [['-1.400,50', '-1.400,50'], [' 7,25\t', '7,25'], ['R$ 3', '7,25']])
        assert.equal(await cola(valor, colado), lido, JSON.stringify(colado));
      await aba(page).getByRole('button', { name: 'Cancelar', exact: true }).click();
      await ocioso(page);
      await page.context().close();
    });

    await test(`${tamanho}: 04.01's "Saída (De/Até)" with 31/02/2025 says "Data inválida!" and searches nothing`, async () => {
      const page = await novaPagina();
      await abre(page, ['04. Convênios', '04.01. Lançar Conta'], 'Ovl. Convênios');
      const [de, ate] = [caixasDoPainel(page, 'Saída (De/Até)').nth(0), caixasDoPainel(page, 'Saída (De/Até)').nth(1)];
      for (const [caixa, outra] of [[de, ate], [ate, de]]) {
        await outra.click();
        await outra.press('Control+a');
        await outra.pressSequentially('01012025');
        await caixa.click();
        await caixa.press('Control+a');
        await caixa.pressSequentially('31022025');
        await aba(page).getByRole('button', { name: 'Pesquisa', exact: true }).click();
        await mensagens(page, 'Data inválida!').waitFor();
        await ocioso(page);
        assert.equal(await aba(page).locator('.orv-grid tbody tr').count(), 0, 'nada pesquisado');
        assert.equal(await caixa.inputValue(), '31/02/2025');
        await mensagens(page, 'Data inválida!').getByRole('button', { name: 'OK' }).click();
        await ocioso(page);
      }
      await page.context().close();
    });

    await test(`${tamanho}: 05.02.04's "Clínica" takes no more than its code holds and answers in Portuguese`, async () => {
      const page = await novaPagina();
      await escolhe(page, ['05. Relatórios', '05.02. Hospitalar-SUS', '05.02.04. Relatório de Procedimentos Faturados']);
      const janela = page.locator('.orv-overlay .orv-window', { hasText: '.: Relatório de Procedimentos Faturados' });
      await janela.waitFor();
      await ocioso(page);
      const clinica = janela.locator('.orv-panel')
        .filter({ has: page.locator(':scope > .orv-panel-title', { hasText: /^Clínica$/ }) }).locator('input.orv-input').first();
      await clinica.click();
      await clinica.pressSequentially('ABC123');
      assert.equal(await clinica.inputValue(), 'AB');
      await page.keyboard.press('Tab');
      await mensagens(page, 'Clínica não encontrada!').waitFor();
      await ocioso(page);
      assert.equal(await page.locator('.orv-msgbox', { hasText: /truncation|parâmetro/ }).count(), 0);
      await page.context().close();
    });

    await test(`${tamanho}: a report's code box of a whole-number column takes only its digits`, async () => {
      const page = await novaPagina();
      await escolhe(page, ['05. Relatórios', '05.03. Convênios', '05.03.08. Relatório de Honorários por Profissional']);
      const janela = page.locator('.orv-overlay .orv-window').last();
      await janela.waitFor();
      await ocioso(page);
      const convenio = janela.locator('.orv-panel')
        .filter({ has: page.locator(':scope > .orv-panel-title', { hasText: /^Convênio$/ }) }).locator('input.orv-input').first();
      await convenio.click();
      await convenio.pressSequentially('a1b');
      assert.equal(await convenio.inputValue(), '1');
      await page.context().close();
    });

    await test(`${tamanho}: a reload keeps the box being typed in, mid-word`, async () => {
      const page = await novaPagina();
      // A search box, and a record's box bound to its field.
      await abre(page, ['01. Cadastros', '01.04. Coeficientes'], 'Cad. Coeficientes');
      const descricao = aba(page).getByLabel('Descrição:', { exact: true });
      await descricao.click();
      await descricao.pressSequentially('FAT');
      await page.reload();
      await page.locator('.orv-tab.orv-active', { hasText: 'Cad. Coeficientes' }).waitFor();
      await ocioso(page);
      assert.equal(await aba(page).getByLabel('Descrição:', { exact: true }).inputValue(), 'FAT');

      await abre(page, ['02. Ambulatorial-SUS', '02.01. Competências'], 'Cad. Competências');
      await aba(page).getByRole('button', { name: 'Inserir', exact: true }).click();
      await ocioso(page);
      await caixasDoPainel(page, 'Mês/Ano').nth(0).pressSequentially('1');
      await page.reload();
      await page.locator('.orv-tab.orv-active', { hasText: 'Cad. Competências' }).waitFor();
      await ocioso(page);
      assert.equal(await caixasDoPainel(page, 'Mês/Ano').nth(0).inputValue(), '1');
      await page.context().close();
    });

    await test(`${tamanho}: the launch grid's number cell takes only a number, and a reload keeps it mid-typing`, async () => {
      const page = await novaPagina();
      const { resumo, linha } = await pesquisaResumoConvenio(page);
      await linha.click();
      await resumo.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
      const janela = '.: Lançar Orvalune de Convênio';
      const celula = async () => {
        const conta = page.locator('.orv-window', { hasText: janela }).last();
        await conta.getByText('Procedimentos e OPM').click();
        const grade = conta.locator('.orv-grid:visible').first();
        await grade.locator('tbody tr').first().waitFor();
        await ocioso(page);
        const coluna = await grade.locator('th').evaluateAll((ths) => ths.findIndex((th) => th.textContent.trim() === 'Realizados'));
        assert.ok(coluna >= 0, 'coluna "Realizados" ausente');
        return { grade, celula: grade.locator(`tbody tr[data-r="1"] td[data-c="${coluna}"]`) };
      };
      const { grade, celula: realizados } = await celula();
      await realizados.click();
      await grade.locator('tr.orv-cur[data-r="1"]').waitFor();
      await page.keyboard.type('3x');
      assert.equal(await realizados.locator('input').inputValue(), '3');
      await page.keyboard.insertText('abc');
      assert.equal(await realizados.locator('input').inputValue(), '3');
      // Gone with its editor still open: the restored account holds what was typed.
      await page.reload();
      await page.locator('.orv-window', { hasText: janela }).last().waitFor();
      await ocioso(page);
      const { celula: depois } = await celula();
      assert.equal((await depois.textContent()).trim(), '3');
      await page.context().close();
    });

    await test(`${tamanho}: "Texto grande demais." keeps the focus in the box, blocks no menu and goes by itself`, async () => {
      const page = await novaPagina({ permissions: ['clipboard-read', 'clipboard-write'] });
      await abre(page, ['04. Convênios', '04.01. Lançar Conta'], 'Ovl. Convênios');
      const conta = aba(page).getByLabel('Conta', { exact: true });
      await page.evaluate(() => navigator.clipboard.writeText('1'.repeat(2 * 1024 * 1024)));
      await conta.click();
      await page.keyboard.press('Control+V');
      const aviso = page.locator('.orv-notice', { hasText: 'Texto grande demais.' });
      await aviso.waitFor();
      assert.ok(await conta.evaluate((caixa) => document.activeElement === caixa), 'a caixa perdeu o foco');
      await page.keyboard.type('123');
      assert.equal(await conta.inputValue(), '123');
      // Every entry of the menu bar answers a click while the notice shows.
      const cobertas = await page.evaluate(() => [...document.querySelectorAll('.orv-menubar > * .orv-mi-text, .orv-menubar .orv-mi-text')]
        .filter((t) => t.checkVisibility())
        .filter((t) => {
          const r = t.getBoundingClientRect();
          const alvo = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return !alvo || !alvo.closest('.orv-menubar');
        }).map((t) => t.textContent.trim()));
      assert.deepEqual(cobertas, []);
      await escolhe(page, ['02. Ambulatorial-SUS', '02.01. Competências']);
      await page.locator('.orv-tab.orv-active', { hasText: 'Cad. Competências' }).waitFor();
      await aviso.waitFor({ state: 'detached', timeout: 15000 });
      await page.context().close();
    });

    await test(`${tamanho}: 04.06 counts the end date typed over the one its month prefilled`, async () => {
      const page = await novaPagina();
      await abre(page, ['04. Convênios', '04.06. Gerar Arquivo CIHA Consolidado'], 'Exp. CIH Consolidado');
      const apresentacao = aba(page).getByLabel('Apresentação', { exact: true });
      await apresentacao.click();
      await apresentacao.pressSequentially('122026');
      await page.keyboard.press('Tab');
      const fim = aba(page).locator('input.orv-date').nth(1);
      // The month's exit fills the period.
      await fim.evaluate((caixa) => new Promise((resolve) => {
        const olha = () => (caixa.value === '31/12/2026' ? resolve() : setTimeout(olha, 20));
        olha();
      }));
      await ocioso(page);
      // Typed after a click, as a clerk corrects it: an end before the start is refused, so the typed one counts.
      await fim.click();
      await fim.pressSequentially('15112026');
      assert.equal(await fim.inputValue(), '15/11/2026');
      const gerar = aba(page).getByRole('button', { name: 'Faturar e Criar Arquivo', exact: true });
      await gerar.click();
      await mensagens(page, 'Informe o período dos lançamentos!').waitFor();
      await ocioso(page);
      assert.equal(await mensagens(page, 'Nenhuma CIH encontrada').count(), 0);
      await mensagens(page, 'Informe o período dos lançamentos!').getByRole('button', { name: 'OK' }).click();
      await ocioso(page);
      // The month box passed through again on the way to the button leaves the typed period as it is.
      await apresentacao.click();
      await gerar.click();
      await mensagens(page, 'Informe o período dos lançamentos!').waitFor();
      await ocioso(page);
      assert.equal(await fim.inputValue(), '15/11/2026');
      assert.equal(await mensagens(page, 'Nenhuma CIH encontrada').count(), 0);
      await page.context().close();
    });

    await test(`${tamanho}: 02.03's competence clicked and typed at once takes every key in 50 tries of 50`, async () => {
      const page = await novaPagina();
      const lidos = [];
      for (let tentativa = 0; tentativa < 50; ++tentativa) {
        await escolhe(page, ['02. Ambulatorial-SUS', '02.03. Fechamento + Exportação BPAMAG']);
        const cabeca = page.locator('.orv-tab.orv-active', { hasText: 'Exp. BPA' });
        await cabeca.waitFor();
        const caixa = aba(page).getByLabel('Competência', { exact: true });
        // The mouse's own click, with no wait for the box to settle: at once, or 0.7 s after the tab opened
        // with 40 ms a key.
        const r = await caixa.boundingBox();
        if (tentativa % 2) await page.waitForTimeout(700);
        await page.mouse.click(r.x + r.width / 2, r.y + r.height / 2);
        await page.keyboard.type('122026', { delay: tentativa % 2 ? 40 : 0 });
        await ocioso(page);
        lidos.push(await caixa.inputValue());
        await caixa.press('Control+a');
        await caixa.press('Backspace');
        await fechaAba(page, cabeca);
      }
      assert.deepEqual(lidos.filter((v) => v !== '12/2026'), []);
      await page.context().close();
    });

    await test(`${tamanho}: a competence 02.03 does not know is told once, and its box has the focus after "OK"`, async () => {
      const page = await novaPagina();
      const texto = 'Competência não encontrada. Verifique no menu Ambulatorial-SUS>Competências!';
      const cabeca = await abre(page, ['02. Ambulatorial-SUS', '02.03. Fechamento + Exportação BPAMAG'], 'Exp. BPA');
      const caixa = aba(page).getByLabel('Competência', { exact: true });
      for (const sai of ['Tab', 'Enter']) {
        await caixa.click();
        await caixa.press('Control+a');
        await caixa.pressSequentially('011990');
        await page.keyboard.press(sai);
        await mensagens(page, texto).first().waitFor();
        await ocioso(page);
        // The message's "OK" pressed by the mouse: the box is not left again behind it.
        await mensagens(page, texto).first().getByRole('button', { name: 'OK' }).click();
        await ocioso(page);
        await page.waitForFunction(() => !document.querySelector('.orv-msgbox'));
        await ocioso(page);
        assert.equal(await mensagens(page, texto).count(), 0, `${sai}: mensagem repetida`);
        assert.ok(await caixa.evaluate((c) => document.activeElement === c), `${sai}: a caixa sem o foco`);
      }
      await caixa.press('Control+a');
      await caixa.press('Backspace');
      await fechaAba(page, cabeca);
      await page.context().close();
    });
  }
} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
