// Date boxes, in headless Chromium against the real program on databases `orvalune init` made: every
// editable date box of each form the menu opens carries the date mask, also once a register's "Inserir"
// opens its record, and so do those of the entry forms the menu's forms open with their buttons (the
// account, the AIH, the CIH, the BPA and RAAS sheets), tab by tab. A date box is a date picker, a box
// showing a date, or a box whose caption (its own, or the label beside or above it) names a date and not
// an hour, a month or a number of days.
import assert from 'node:assert/strict';
import { launchBrowser, runner } from '../../support/browser.mjs';
import { abaAtiva as aba, entraNoHospital, startProgram } from '../../support/programa.mjs';

const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-datas-e2e-' });
const { test, finish } = runner();

// Entries that open no form.
const semFormulario = new Set(['Sobre', 'Sair']);
// The entry forms a menu form opens with a button, on the row its search finds first.
const porBotao = [
  { menu: '04.01. Lançar Conta', pesquisa: 'Pesquisa', botao: 'Lançar/Abrir Conta' },
  { menu: "03.01. Lançar AIH's", pesquisa: 'Pesquisa', botao: 'Lançar/Abrir AIH' },
  { menu: '04.04. Lançar CIHA', pesquisa: 'Pesquisa', botao: 'Lançar/Abrir AIH' },
  { menu: '02.02. Produção BPA', pesquisa: 'Pesquisa', botao: 'Lançar/Conferir' },
  { menu: '02.04. Produção RAAS', pesquisa: 'Pesquisa', botao: 'Lançar/Conferir' },
];

// Waits until the page has nothing on its way to the server: no event unanswered, none that what the last
// answer drew sends in the two frames and the task after it (a box's exit), and no grid whose page size
// follows its height with a height it has not reported yet.
async function ocioso(page) {
  for (const limite = Date.now() + 20000; Date.now() < limite;) {
    await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    const quieta = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
      requestAnimationFrame(() => setTimeout(() => {
        const alturaPendente = [...document.querySelectorAll('.orv-grid[data-orv-id]')].some((g) => {
          const grade = window.orv.node(g.dataset.orvId);
          if (!grade || !grade.p || !grade.p.resize || grade.p.disabled || !g.isConnected) return false;
          const altura = Math.round(g.getBoundingClientRect().height);
          return altura > 0 && altura !== grade.sentHeight;
        });
        resolve(!alturaPendente && !document.body.classList.contains('orv-busy'));
      }, 0)))));
    if (quieta) return;
  }
  throw new Error('a página ainda espera o servidor depois de 20 s');
}

// Chooses a menu entry by its text, wherever it sits in the menu.
async function escolhe(page, texto) {
  await page.evaluate((t) => [...document.querySelectorAll('.orv-menubar .orv-mi:not(.orv-parent)')]
    .find((m) => m.querySelector('.orv-mi-text').textContent.trim() === t).click(), texto);
  await ocioso(page);
}

// The editable boxes of the form on top (the last window, else the open tab) that show: caption, whether
// it is a date box, the box's mask.
function caixas(page) {
  return page.evaluate(() => {
    const raiz = [...document.querySelectorAll('.orv-overlay .orv-window')].at(-1) ||
      document.querySelector('.orv-area-trabalho > .orv-pagebody > .orv-page.orv-active');
    if (!raiz) return [];
    const rotulos = [...raiz.querySelectorAll('.orv-label, .orv-panel-title')].filter((l) => l.checkVisibility())
      .map((l) => ({ texto: l.textContent.trim(), r: l.getBoundingClientRect() }));
    // The label right of which the box sits on its line, else the one just above it.
    const rotuloAoLado = (r) => {
      let melhor = null;
      for (const l of rotulos) {
        const linha = Math.min(l.r.bottom, r.bottom) - Math.max(l.r.top, r.top) > 2 && l.r.right <= r.left + 4 &&
          r.left - l.r.right < 220;
        const acima = l.r.bottom <= r.top + 2 && r.top - l.r.bottom < 24 &&
          Math.min(l.r.right, r.right) - Math.max(l.r.left, r.left) > 2;
        if (!linha && !acima) continue;
        const d = linha ? r.left - l.r.right : 1000 + r.top - l.r.bottom;
        if (!melhor || d < melhor.d) melhor = { d, texto: l.texto };
      }
      return melhor ? melhor.texto : '';
    };
    const nomeData = /\b(data|dt|nascimento|nascto|admiss[aã]o|conclus[aã]o|validade|vig[eê]ncia|emiss[aã]o|per[ií]odo)\b/i;
    const out = [];
    for (const campo of raiz.querySelectorAll('.orv-field')) {
      const caixa = campo.querySelector(':scope > input.orv-input');
      if (!caixa || !caixa.checkVisibility() || caixa.readOnly || caixa.disabled) continue;
      const proprio = campo.querySelector(':scope > .orv-field-label')?.textContent.trim() || '';
      const legenda = proprio || rotuloAoLado(caixa.getBoundingClientRect());
      const tipo = window.orv.node(campo.dataset.orvId)?.k;
      const data = tipo === 'date' || /^\d\d\/\d\d\/\d{4}$/.test(caixa.value) ||
        (nomeData.test(legenda) && !/\b(hora|m[eê]s|dias)\b/i.test(legenda));
      out.push({ legenda, data, mascara: caixa.inputmask ? String(caixa.inputmask.option('mask')) : '' });
    }
    return out;
  });
}

// Closes every window and message over the page, then the open tab: a message by its answer ("Não" to a
// question), a window by its close button, else by its "Cancelar" or "Sair" (the AIH's ways out).
async function fechaTudo(page) {
  for (let n = 0; n < 10 && await page.locator('.orv-overlay').count() > 0; ++n) {
    const antes = await page.locator('.orv-overlay').count();
    const topo = page.locator('.orv-overlay').last();
    if (await topo.locator('.orv-msgbox').count()) {
      const resposta = topo.getByRole('button', { name: /^(Não|Ok|OK|Fechar)$/ });
      if (await resposta.count()) await resposta.first().click().catch(() => {});
      else await topo.getByRole('button').last().click().catch(() => {});
      await ocioso(page);
      continue;
    }
    await topo.locator('.orv-form-close:visible').first().click({ timeout: 3000 }).catch(() => {});
    await ocioso(page);
    if (await page.locator('.orv-overlay').count() < antes || await page.locator('.orv-overlay').last().locator('.orv-msgbox').count()) continue;
    for (const nome of ['Cancelar', 'Sair']) {
      const botao = topo.getByRole('button', { name: nome, exact: true });
      if (await botao.count() === 1 && await botao.isEnabled()) {
        await botao.click().catch(() => {});
        await ocioso(page);
        break;
      }
    }
  }
  if (await page.locator('.orv-overlay').count() > 0) {
    throw new Error(`janela que não fecha: ${(await page.locator('.orv-overlay').last().innerText()).slice(0, 300)}`);
  }
  const fechar = page.locator('.orv-area-trabalho > .orv-tabbar > .orv-tab.orv-active > .orv-tab-close');
  if (await fechar.count() && await fechar.isVisible()) {
    await fechar.click();
    await ocioso(page);
  }
}

// Adds the date boxes of the form on top to `vistas`, and those without the date mask (and captions that
// show a program's name) to `faltas`; with
// `abas`, also those of every tab of the window on top.
async function confere(page, onde, vistas, faltas, { abas = false } = {}) {
  const anota = (lista, lugar) => {
    for (const c of lista) {
      // A caption is the clerk's text, never a name of the program's.
      if (c.legenda.includes('::')) faltas.add(`${lugar}: legenda "${c.legenda}"`);
      if (!c.data) continue;
      vistas.add(`${lugar}: ${c.legenda}`);
      if (!c.mascara.startsWith('99/99/9999')) faltas.add(`${lugar}: ${c.legenda} (máscara "${c.mascara}")`);
    }
  };
  anota(await caixas(page), onde);
  if (!abas) return;
  const titulos = page.locator('.orv-overlay .orv-window').last().locator('.orv-tabbar .orv-tab:visible .orv-tab-caption');
  const n = await titulos.count();
  for (let i = 0; i < n; ++i) {
    const titulo = (await titulos.nth(i).textContent()).trim();
    await titulos.nth(i).click();
    await ocioso(page);
    anota(await caixas(page), `${onde} › ${titulo}`);
  }
}

try {
  await test('every editable date box of the forms the menu opens carries the date mask', async () => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    page.setDefaultTimeout(20000);
    await entraNoHospital(page, program.urls['1']);
    const entradas = await page.evaluate(() => [...document.querySelectorAll('.orv-menubar .orv-mi:not(.orv-parent):not(.orv-off)')]
      .map((m) => m.querySelector('.orv-mi-text').textContent.trim()));
    const vistas = new Set(), faltas = new Set();
    let formularios = 0;
    for (const entrada of entradas) {
      if (semFormulario.has(entrada)) continue;
      await escolhe(page, entrada);
      formularios += 1;
      await confere(page, entrada, vistas, faltas);
      // A register's record, as "Inserir" opens it.
      const inserir = aba(page).getByRole('button', { name: 'Inserir', exact: true });
      if (await page.locator('.orv-overlay').count() === 0 && await inserir.count() === 1 && await inserir.isEnabled()) {
        await inserir.click();
        await ocioso(page);
        await confere(page, `${entrada} › Inserir`, vistas, faltas);
        await aba(page).getByRole('button', { name: 'Cancelar', exact: true }).click();
        await ocioso(page);
      }
      await fechaTudo(page);
    }
    assert.ok(formularios > 40, `${formularios} entradas do menu`);
    // The date filters of the reports and the competences' record are among those checked.
    for (const esperada of ['05.01.04. Procedimentos Realizados: Periodo (De/Até)', '02.01. Competências › Inserir: Período'])
      assert.ok([...vistas].some((v) => v.startsWith(esperada)), `${esperada} não foi conferida`);
    assert.deepEqual([...faltas], []);
    await context.close();
  });

  await test('every editable date box of the entry forms the menu forms open with a button carries the date mask', async () => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    page.setDefaultTimeout(20000);
    await entraNoHospital(page, program.urls['1']);
    const vistas = new Set(), faltas = new Set();
    for (const { menu, pesquisa, botao } of porBotao) {
      await escolhe(page, menu);
      await aba(page).getByRole('button', { name: pesquisa, exact: true }).click();
      await ocioso(page);
      await aba(page).locator('.orv-grid tbody tr').first().click();
      await ocioso(page);
      await aba(page).getByRole('button', { name: botao, exact: true }).click();
      await page.locator('.orv-overlay .orv-window').last().waitFor();
      await ocioso(page);
      await confere(page, `${menu} › ${botao}`, vistas, faltas, { abas: true });
      await fechaTudo(page);
    }
    // The sheets' own dates and the RAAS admission are among those checked.
    for (const esperada of ['02.02. Produção BPA › Lançar/Conferir: Data', '02.04. Produção RAAS › Lançar/Conferir: Admissão',
      '04.01. Lançar Conta › Lançar/Abrir Conta: Data Autorização'])
      assert.ok(vistas.has(esperada), `${esperada} não foi conferida`);
    assert.deepEqual([...faltas], []);
    await context.close();
  });
} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
