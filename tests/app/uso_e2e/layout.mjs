// The main layout at 1366 x 768 and 1920 x 1080 on databases `orvalune init` made: each form with a grid
// and the long SIGTAP form opened from the menu, one after the other; the menu bar stays at the window's
// top, the working area starts right of the left panel and under the menu bar, also after the working
// area is scrolled to its end, the page itself never scrolls, and no part of a form is drawn over another. A chosen menu entry closes its menu
// with the pointer still over it. The start page's chart keeps its height through a reload with a form's tab
// open. The working unit's name shows whole in the top bar. The lookups of "02.02. Produção BPA" and of the
// AIH form's "Equipe Médica" (over the SIGTAP 2025-12 registers imported first, when the reference files
// are there: 2,718 occupations), each of the team's opened twice, and a list-pick of the account form keep
// their lists scrolling inside the dialog between the search bar and the buttons, filter by what is typed
// and close on Escape, alone; the CIHA admission form is drawn without overlaps. ORV_SCREENSHOTS names a folder for a picture of each form.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchBrowser, runner } from '../../support/browser.mjs';
import { abaAtiva, entraNoHospital, escolheNoMenu, paginaNoHospital, startProgram } from '../../support/programa.mjs';

const formularios = [
  { menu: ['01. Cadastros', '01.03. Procedimentos'], aba: 'Cad. Procedimentos' },
  { menu: ['01. Cadastros', '01.02. Tabelas'], aba: 'Cad. Tab. Proced.' },
  { menu: ['04. Convênios', '04.01. Lançar Conta'], aba: 'Ovl. Convênios' },
  { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.03. CID (Doenças)'], aba: 'Cad. CIDs' },
  { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.02. CBO (Ocupações/Especialidades)'], aba: 'Cad. CBOs' },
  { menu: ['02. Ambulatorial-SUS', '02.01. Competências'], aba: 'Cad. Competências' },
  { menu: ['01. Cadastros', '01.06. Compatibilidades', '01.06.01. Medicamentos e Materiais X Convênio'],
    aba: 'Ovl. Materiais/Medicamentos' },
  { menu: ['06. Atualizações', '06.04. Atualização CIDs'], aba: 'Atualização CIDs' },
  // The rights grid, its buttons and the profile's box each keep their own place.
  { menu: ['07. Utilitários', '07.01. Usuários'], aba: 'Cad. Usuários', abaInterna: 'Cadastro' },
  { menu: ['07. Utilitários', '07.02. Perfis de Usuários'], aba: 'Cad. Perfil Usuário', abaInterna: 'Cadastro' },
  // Grids of 25 columns: they scroll inside their own box, and the filter's "Pesquisa" stays in reach.
  { menu: ['02. Ambulatorial-SUS', '02.02. Produção BPA'], aba: 'Orvalune Amb.', botao: 'Pesquisa' },
  { menu: ['02. Ambulatorial-SUS', '02.04. Produção RAAS'], aba: 'Produção RAAS', botao: 'Pesquisa' },
  { menu: ['06. Atualizações', '06.01. Tabela Unificada de Procedimentos (SUS)'], aba: 'Atualida Tabelas SIGTAP' },
];

// The browser first: a run without one skips before the program starts.
const browser = await launchBrowser();
const program = await startProgram(process.env.ORV_PROGRAM, { prefix: 'orv-layout-e2e-' });
const { test, finish } = runner();

// The menu path chosen with the pointer left where its last entry was.
const escolhe = (page, caminho) => escolheNoMenu(page, caminho, { afasta: false });

// The boxes the layout rests on, the page's own scroll and how far the window is.
function geometria(page) {
  return page.evaluate(() => {
    // A hidden box (the working area before the first form) is null.
    const caixa = (sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return r.width && r.height ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
    };
    const raiz = document.scrollingElement;
    const nome = document.querySelector('.orv-topo-unidade');
    return {
      unidade: { texto: nome.textContent, right: nome.getBoundingClientRect().right,
        cortado: nome.scrollWidth > nome.clientWidth + 1 || nome.scrollHeight > nome.clientHeight + 1 },
      barra: caixa('.orv-menubar'), painel: caixa('.orv-menu-fundo'), area: caixa('.orv-area-trabalho'),
      rolagem: [window.scrollX, window.scrollY, raiz.scrollLeft, raiz.scrollTop],
      largura: raiz.scrollWidth - raiz.clientWidth, altura: raiz.scrollHeight - raiz.clientHeight,
      janela: window.innerHeight, larguraJanela: window.innerWidth,
      overscroll: [getComputedStyle(document.documentElement).overscrollBehaviorX,
                   getComputedStyle(document.body).overscrollBehaviorX],
    };
  });
}

function confere(g, onde) {
  assert.ok(Math.abs(g.barra.top) <= 1, `${onde}: barra do menu em ${g.barra.top}`);
  assert.ok(Math.abs(g.painel.top) <= 1, `${onde}: painel em ${g.painel.top}`);
  if (g.area || onde !== 'início') {
    assert.ok(g.area, `${onde}: área de trabalho oculta`);
    assert.ok(g.area.left >= g.painel.right - 1, `${onde}: área em ${g.area.left}, painel até ${g.painel.right}`);
    assert.ok(g.area.top >= g.barra.bottom - 1, `${onde}: área em ${g.area.top}, barra até ${g.barra.bottom}`);
    assert.ok(g.area.bottom >= g.janela - 1, `${onde}: área termina em ${g.area.bottom} de ${g.janela}`);
    // Never wider than the window: the working area is the window less the left panel.
    assert.ok(Math.abs(g.area.right - g.larguraJanela) <= 1, `${onde}: área até ${g.area.right} de ${g.larguraJanela}`);
  }
  // The unit's name whole, inside the window.
  assert.equal(g.unidade.texto, 'HOSPITAL MUNICIPAL SÃO JOSÉ', `${onde}: nome da unidade`);
  assert.ok(!g.unidade.cortado && g.unidade.right <= g.larguraJanela + 1, `${onde}: nome da unidade cortado`);
  // A sideways swipe or wheel past the edge never navigates the browser back out of the session.
  assert.deepEqual(g.overscroll, ['none', 'none'], `${onde}: overscroll-behavior-x`);
  assert.deepEqual(g.rolagem, [0, 0, 0, 0], `${onde}: a página rolou`);
  assert.ok(g.largura <= 0 && g.altura <= 0, `${onde}: a página pode rolar (${g.largura} x ${g.altura})`);
}

// The parts of the open form (or of the dialog in front, with `janela`) whose boxes, as far as they show
// through the boxes that clip them, overlap a part that is neither inside nor around them: panels, grids,
// tab sets, fields, buttons, labels, checks.
function sobreposicoes(page, janela = false) {
  return page.evaluate((janela) => {
    const pagina = janela ? [...document.querySelectorAll('.orv-overlay.orv-modal .orv-window')].at(-1)
      : document.querySelector('.orv-area-trabalho > .orv-pagebody > .orv-page.orv-active');
    if (!pagina) return [];
    const nome = (e) => `${e.className.split(' ')[0]} "${e.textContent.trim().replace(/\s+/g, ' ').slice(0, 24)}"`;
    const corta = (a, b) => ({ left: Math.max(a.left, b.left), top: Math.max(a.top, b.top),
      right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom) });
    const partes = [];
    const seletor = '.orv-panel, .orv-grid, .orv-pages, .orv-tabbar, .orv-field, .orv-button, .orv-label, .orv-check, .orv-radio';
    for (const e of pagina.querySelectorAll(seletor)) {
      if (!e.checkVisibility()) continue;
      // What shows of the box: cut by every box around it that clips or scrolls.
      let r = e.getBoundingClientRect();
      for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
        const s = getComputedStyle(a);
        if (s.overflowX !== 'visible' || s.overflowY !== 'visible') r = corta(r, a.getBoundingClientRect());
      }
      if (r.right - r.left < 1 || r.bottom - r.top < 1) continue;
      partes.push({ e, r });
    }
    const achadas = [];
    for (let i = 0; i < partes.length; ++i) {
      for (let j = i + 1; j < partes.length; ++j) {
        const a = partes[i], b = partes[j];
        if (a.e.contains(b.e) || b.e.contains(a.e)) continue;
        const x = corta(a.r, b.r);
        if (x.right - x.left > 1 && x.bottom - x.top > 1)
          achadas.push(`${nome(a.e)} [${Math.round(a.r.top)}..${Math.round(a.r.bottom)}] x ${nome(b.e)} ` +
            `[${Math.round(b.r.top)}..${Math.round(b.r.bottom)}]`);
      }
    }
    return achadas;
  }, janela);
}

// Scrolls every scrolling box of the working area to its end; how many there were.
function rolaAteOFim(page) {
  return page.evaluate(() => {
    let n = 0;
    for (const e of document.querySelectorAll('.orv-area-trabalho, .orv-area-trabalho *')) {
      if (e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1) {
        e.scrollTop = e.scrollHeight;
        e.scrollLeft = e.scrollWidth;
        n += 1;
      }
    }
    return n;
  });
}

// The dialog in front: inside the window, its search box over its list, its list over its buttons, its
// "Ok" and "Cancelar" in view with nothing over them, no part drawn over another. With `rola`, the list is
// longer than its box: it scrolls inside it to its last row, and the buttons stay where they were.
async function confereDialogo(page, onde, { rola = false } = {}) {
  if (rola) {
    const r = await page.evaluate(() => {
      const janela = [...document.querySelectorAll('.orv-overlay.orv-modal .orv-window')].at(-1);
      const caixa = janela.querySelector('.orv-grid .orv-grid-scroll');
      const antes = caixa.scrollHeight > caixa.clientHeight + 1;
      caixa.scrollTop = caixa.scrollHeight;
      const ultima = [...caixa.querySelectorAll('tbody tr')].at(-1).getBoundingClientRect();
      const c = caixa.getBoundingClientRect();
      return { antes, rolou: caixa.scrollTop > 0, ultimaVisivel: ultima.bottom <= c.bottom + 1 && ultima.top >= c.top - 1 };
    });
    assert.ok(r.antes && r.rolou, `${onde}: a lista não rola dentro da sua caixa`);
    assert.ok(r.ultimaVisivel, `${onde}: a última linha não aparece na lista rolada`);
  }
  const g = await page.evaluate(() => {
    const janela = [...document.querySelectorAll('.orv-overlay.orv-modal .orv-window')].at(-1);
    const caixa = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const busca = janela.querySelector('.orv-form-body input[type=text]:not([readonly])');
    const grade = janela.querySelector('.orv-grid');
    const botoes = [...janela.querySelectorAll('button.orv-button')]
      .filter((b) => ['Ok', 'Cancelar'].includes(b.textContent.trim()) && b.checkVisibility());
    return {
      janela: caixa(janela), largura: window.innerWidth, altura: window.innerHeight,
      busca: busca && caixa(busca), grade: caixa(grade),
      botoes: botoes.map((b) => {
        const c = caixa(b);
        const topo = document.elementFromPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2);
        return { texto: b.textContent.trim(), caixa: c, livre: !!topo && b.contains(topo) };
      }),
    };
  });
  const { janela } = g;
  assert.ok(janela.left >= 0 && janela.top >= 0 && janela.right <= g.largura && janela.bottom <= g.altura,
    `${onde}: diálogo fora da janela ${JSON.stringify(janela)}`);
  assert.deepEqual(g.botoes.map((b) => b.texto).sort(), ['Cancelar', 'Ok'], `${onde}: botões`);
  for (const b of g.botoes) {
    assert.ok(b.livre && b.caixa.bottom <= janela.bottom, `${onde}: "${b.texto}" fora de vista ${JSON.stringify(b.caixa)}`);
    assert.ok(g.grade.bottom <= b.caixa.top + 1, `${onde}: a lista cobre "${b.texto}"`);
  }
  if (g.busca) assert.ok(g.busca.bottom <= g.grade.top + 1, `${onde}: a lista cobre a busca`);
  assert.deepEqual(await sobreposicoes(page, true), [], `${onde}: partes sobrepostas`);
}

// Escape closes the dialog in front as its "Cancelar" does (a search of a plain box then says nothing was
// chosen).
async function fechaComEsc(page, titulo, onde) {
  const dialogo = page.locator('.orv-overlay.orv-modal .orv-window', { has: page.locator('.orv-form-title', { hasText: titulo }) });
  await page.keyboard.press('Escape');
  await dialogo.waitFor({ state: 'detached', timeout: 5000 }).catch(() => assert.fail(`${onde}: Esc não fechou`));
  const aviso = page.locator('.orv-overlay .orv-window', { hasText: 'Nenhum Registro foi Selecionado!' });
  await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
  if (await aviso.count()) {
    await aviso.getByRole('button', { name: 'OK', exact: true }).click();
    await aviso.waitFor({ state: 'detached' });
  }
}

// The lookup in front, opened on `c.titulo`: with `c.tudo` the whole list first (an empty search, scrolled
// through where the SIGTAP package is loaded), then the search for `c.texto`, which lists only its rows;
// each drawn without overlaps, then closed with Esc.
async function confereBusca(page, c, onde) {
  const dialogo = page.locator('.orv-overlay.orv-modal .orv-window').last();
  await dialogo.getByText(c.titulo).first().waitFor();
  const busca = dialogo.locator('.orv-form-body input[type=text]:not([readonly])').first();
  if (c.tudo) {
    await busca.fill('');
    await dialogo.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await dialogo.locator('.orv-grid tbody tr').first().waitFor();
    await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    await confereDialogo(page, `${onde}, lista inteira`, { rola: sigtap });
  }
  await busca.fill(c.texto);
  await dialogo.getByRole('button', { name: 'Pesquisa', exact: true }).click();
  await page.waitForFunction(({ texto }) => {
    const w = [...document.querySelectorAll('.orv-overlay.orv-modal .orv-window')].at(-1);
    const tr = [...w.querySelectorAll('.orv-grid tbody tr')];
    return tr.length > 0 && tr.every((t) => t.innerText.toUpperCase().includes(texto));
  }, { texto: c.texto });
  await confereDialogo(page, `${onde}, "${c.texto}"`);
  await busca.click();
  await fechaComEsc(page, c.titulo, onde);
}

// The lookups of the production list's filter boxes: the box's label, the dialog's title, a text to search
// and whether the whole list is asked for first (an empty search).
const consultas = [
  { rotulo: 'Profissional', titulo: 'Localizando Profissional', texto: 'MARINA' },
  { rotulo: 'CBO', titulo: '.: Pesquisando CBO', texto: 'ENFERMEIRO', tudo: true },
];

const fixtures = process.env.ORVALUNE_FIXTURES;
const pacote2025 = fixtures ? path.join(fixtures, 'sigtap', '202512') : null;
// With the SIGTAP registers imported, the whole CBO list is longer than any dialog.
const sigtap = !!pacote2025 && existsSync(pacote2025);

try {
  if (sigtap) {
    // The SIGTAP registers: the lookups then hold lists of thousands of rows.
    await test('the SIGTAP 2025-12 registers are imported', async () => {
      const pasta = mkdtempSync(path.join(tmpdir(), 'orv-layout-sigtap-'));
      try {
        const zip = path.join(pasta, 'TabelaUnificada_202512.zip');
        execFileSync(process.env.ORV_ZIP || 'zip', ['-j', '-q', zip, ...readdirSync(pacote2025).map((n) => path.join(pacote2025, n))]);
        const page = await paginaNoHospital(browser, program.urls['1']);
        await escolheNoMenu(page, ['06. Atualizações', '06.01. Tabela Unificada de Procedimentos (SUS)']);
        await page.locator('.orv-tab.orv-active', { hasText: 'Atualida Tabelas SIGTAP' }).waitFor();
        await page.getByRole('button', { name: 'Procurar...', exact: true }).first().click();
        const envio = page.locator('.orv-upload');
        await envio.locator('input[type=file]').setInputFiles(zip);
        await envio.getByRole('button', { name: 'Upload', exact: true }).click();
        await envio.waitFor({ state: 'detached', timeout: 60000 });
        await page.locator('select').filter({ visible: true }).first().selectOption('Somente Cadastros da Unificada');
        await page.getByRole('button', { name: 'Iniciar', exact: true }).click();
        const mensagem = (texto) => page.locator('.orv-overlay .orv-window', { hasText: texto }).last();
        await mensagem('Confirma Atualização da Tabela Unificada?').getByRole('button', { name: 'Sim', exact: true }).click();
        const feito = mensagem('Atualização Realizada com Sucesso!');
        await feito.waitFor({ timeout: 600000 });
        await feito.getByRole('button', { name: 'OK', exact: true }).click();
        await page.context().close();
      } finally {
        rmSync(pasta, { recursive: true, force: true });
      }
    });
  } else {
    console.log('sem ORVALUNE_FIXTURES: as pesquisas abrem sobre os dados de demonstração');
  }

  for (const [largura, altura] of [[1366, 768], [1920, 1080]]) {
    await test(`at ${largura} x ${altura} the menu, the left panel and the working area keep their places`, async () => {
      const context = await browser.newContext({ viewport: { width: largura, height: altura } });
      const page = await context.newPage();
      page.setDefaultTimeout(15000);
      await entraNoHospital(page, program.urls['1']);
      confere(await geometria(page), 'início');
      // A sideways wheel, then the browser's back: the session stays, with no unit chooser.
      const endereco = page.url();
      await page.mouse.move(largura / 2, altura / 2);
      await page.mouse.wheel(-800, 0);
      await page.goBack();
      assert.equal(page.url(), endereco, 'voltar saiu da página');
      await page.locator('.orv-menubar').getByText('01. Cadastros', { exact: true }).waitFor();
      assert.equal(await page.locator('.orv-overlay.orv-modal').count(), 0, 'voltar abriu a escolha da unidade');
      for (const f of formularios) {
        await escolhe(page, f.menu);
        await page.locator('.orv-tab.orv-active', { hasText: f.aba }).waitFor();
        // Chosen, the menu closes though the pointer still rests where its entry was.
        assert.equal(await page.locator('.orv-menubar .orv-sub:visible').count(), 0, `${f.aba}: menu aberto`);
        await page.mouse.move(largura - 5, altura - 5);
        await page.waitForLoadState('networkidle');
        confere(await geometria(page), f.aba);
        assert.deepEqual(await sobreposicoes(page), [], `${f.aba}: partes sobrepostas`);
        if (f.abaInterna) {
          // The form's other tab, as the user brings it up.
          await page.locator('.orv-area-trabalho .orv-page:visible .orv-tab-caption', { hasText: f.abaInterna }).click();
          await page.waitForLoadState('networkidle');
          confere(await geometria(page), `${f.aba}, ${f.abaInterna}`);
          assert.deepEqual(await sobreposicoes(page), [], `${f.aba}, ${f.abaInterna}: partes sobrepostas`);
        }
        if (f.botao) {
          // The button is in the window, the mouse reaches it, and Tab to it moves nothing sideways.
          const botao = page.locator('.orv-area-trabalho .orv-page:visible').getByRole('button', { name: f.botao, exact: true });
          const caixa = await botao.boundingBox();
          assert.ok(caixa && caixa.x >= 0 && caixa.x + caixa.width <= largura, `${f.aba}: ${f.botao} em ${caixa?.x}`);
          await botao.click({ trial: true });  // reachable with the mouse, nothing over it
          await botao.focus();
          await page.keyboard.press('Tab');
          await page.keyboard.press('Shift+Tab');
          confere(await geometria(page), `${f.aba}, ${f.botao} com Tab`);
        }
        if (process.env.ORV_SCREENSHOTS) {
          const nome = `${largura}-${f.aba.replace(/[^0-9A-Za-z]+/g, '_')}.png`;
          await page.screenshot({ path: path.join(process.env.ORV_SCREENSHOTS, nome) });
        }
        await rolaAteOFim(page);
        confere(await geometria(page), `${f.aba}, rolada`);
        // The wide forms and those of two tabs close again: the main form opens a limited number of tabs.
        if (f.botao || f.abaInterna) await page.locator('.orv-tab.orv-active', { hasText: f.aba }).locator('.orv-tab-close').click();
      }
      // The long form scrolls inside the working area down to its last buttons.
      const iniciar = page.getByRole('button', { name: 'Iniciar', exact: true });
      await iniciar.scrollIntoViewIfNeeded();
      const botao = await iniciar.boundingBox();
      assert.ok(botao.y + botao.height <= altura, `Iniciar em ${botao.y}`);
      confere(await geometria(page), 'Iniciar à vista');
      await context.close();
    });
  }

  for (const [largura, altura] of [[1366, 768], [1920, 1080]]) {
    await test(`at ${largura} x ${altura} each lookup and list-pick fits its dialog, filters by what is typed and closes on Esc`, async () => {
      const page = await paginaNoHospital(browser, program.urls['1'], { viewport: { width: largura, height: altura } });
      await escolhe(page, ['02. Ambulatorial-SUS', '02.02. Produção BPA']);
      await page.locator('.orv-tab.orv-active', { hasText: 'Orvalune Amb.' }).waitFor();
      const producao = abaAtiva(page);
      const dialogo = page.locator('.orv-overlay.orv-modal .orv-window').last();
      for (const c of consultas) {
        const onde = `${largura}: ${c.titulo}`;
        await producao.getByLabel(c.rotulo, { exact: true })
          .locator('xpath=ancestor::div[contains(@class,"orv-field")][1]/following-sibling::button[1]').click();
        await confereBusca(page, c, onde);
      }
      await page.locator('.orv-tab.orv-active', { hasText: 'Orvalune Amb.' }).locator('.orv-tab-close').click();

      // A list-pick of the account form's guide header.
      await escolhe(page, ['04. Convênios', '04.01. Lançar Conta']);
      await page.locator('.orv-tab.orv-active', { hasText: 'Ovl. Convênios' }).waitFor();
      const resumo = abaAtiva(page);
      await resumo.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      const linha = resumo.locator('.orv-grid tbody tr', { hasText: 'OTÁVIO RIBEIRO LIMA' }).filter({ hasText: 'INTER' });
      await linha.click();
      await resumo.locator('.orv-grid tbody tr.orv-cur', { hasText: 'OTÁVIO RIBEIRO LIMA' }).waitFor();
      await resumo.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
      const conta = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de Convênio' }).last();
      await conta.getByText('Valor:', { exact: true }).waitFor();
      await conta.locator('.orv-tab', { hasText: 'Internação' }).first().click();
      await conta.locator('button[title=".: Pesquisa Tipo de Internação"]:visible').click();
      await dialogo.getByText('CLINICA', { exact: true }).waitFor();
      await confereDialogo(page, `${largura}: Tipo de Internação`);
      await fechaComEsc(page, '.: Pesquisa Tipo de Internação', `${largura}: Tipo de Internação`);
      await conta.waitFor();
      await page.context().close();
    });

    // The lookups of the AIH form's "Equipe Médica", each opened twice: Esc closes the lookup alone.
    await test(`at ${largura} x ${altura} the lookups of the AIH team's dialog fit, filter, scroll and close on Esc`, async () => {
      const page = await paginaNoHospital(browser, program.urls['1'], { viewport: { width: largura, height: altura } });
      await escolhe(page, ['03. Hospitalar-SUS', "03.01. Lançar AIH's"]);
      await page.locator('.orv-tab.orv-active', { hasText: 'Ovl. Internações' }).waitFor();
      const internacoes = abaAtiva(page);
      await internacoes.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      const lista = internacoes.locator('.orv-grid:visible').first();
      await lista.locator('tbody tr', { hasText: 'JOAQUIM PEREIRA SANTOS' }).click();
      await lista.locator('tbody tr.orv-cur', { hasText: 'JOAQUIM PEREIRA SANTOS' }).waitFor();
      await internacoes.getByRole('button', { name: 'Lançar/Abrir AIH', exact: true }).click();
      const aih = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de AIH' }).last();
      await aih.getByText('.: Lançar Orvalune de AIH').waitFor();
      await aih.locator('.orv-tab-caption', { hasText: 'Procedimentos Realizados' }).click();
      const procedimento = aih.getByLabel('Procedimento:', { exact: true });
      await procedimento.fill('0407040161');
      await procedimento.press('Tab');
      const equipe = page.locator('.orv-overlay.orv-modal .orv-window', { hasText: '.: Equipe Médica' });
      await equipe.getByText('Anestesísta:', { exact: true }).waitFor();
      const cirurgiao = equipe.locator('.orv-panel.orv-row', { has: page.getByText('Cirurgião:', { exact: true }) }).last();
      const daEquipe = [
        { botao: 0, titulo: '.: Pesquisando Profissional', texto: 'MARINA' },
        { botao: 1, titulo: '.: Pesquisando CBO', texto: 'ENFERMEIRO', tudo: true },
      ];
      for (const c of daEquipe) {
        for (const vez of [1, 2]) {
          const onde = `${largura}: Equipe Médica, ${c.titulo} (${vez}ª vez)`;
          await cirurgiao.getByRole('button', { name: '...', exact: true }).nth(c.botao).click();
          await confereBusca(page, c, onde);
          // The team's dialog stays, in front again.
          assert.equal(await equipe.count(), 1, `${onde}: Esc fechou a equipe`);
        }
      }
      await page.context().close();
    });

    await test(`at ${largura} x ${altura} the CIHA admission form is drawn without overlaps`, async () => {
      const page = await paginaNoHospital(browser, program.urls['1'], { viewport: { width: largura, height: altura } });
      await escolhe(page, ['04. Convênios', '04.04. Lançar CIHA ']);
      await page.locator('.orv-tab.orv-active', { hasText: 'Lançamento CIHA' }).waitFor();
      const lista = abaAtiva(page);
      await lista.getByRole('button', { name: 'Pesquisa', exact: true }).click();
      const grade = lista.locator('.orv-grid:visible').first();
      await grade.locator('tbody tr', { hasText: 'OTÁVIO RIBEIRO LIMA' }).filter({ hasText: 'INTER' }).click();
      await grade.locator('tbody tr.orv-cur', { hasText: 'OTÁVIO RIBEIRO LIMA' }).waitFor();
      await lista.getByRole('button', { name: 'Lançar/Abrir AIH', exact: true }).click();
      const form = page.locator('.orv-window', { hasText: '.: Lançar CIH Individualizado - Internações' }).last();
      await form.getByLabel('Apresentação', { exact: true }).waitFor();
      await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
      assert.deepEqual(await sobreposicoes(page, true), [], `${largura}: partes sobrepostas`);
      // Its last buttons in reach, scrolled to inside the form.
      const salvar = form.getByRole('button', { name: 'Salvar', exact: true });
      await salvar.scrollIntoViewIfNeeded();
      await salvar.click({ trial: true });
      confere(await geometria(page), 'CIHA');
      await page.context().close();
    });
  }

  // The demo unit's closed BPA months draw the start page's chart; drawn while a form's tab hides the start
  // page (a reload with the tab open), it takes the height of one drawn in view once the page shows again.
  await test("the chart's height after a reload with a tab open equals a fresh one's", async () => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    const desenhado = () => page.waitForFunction(() => {
      const box = document.getElementById('chart_zav_pbpa');
      const chart = box && box.clientHeight > 0 && window.echarts.getInstanceByDom(box);
      return chart && chart.getHeight() === box.clientHeight ? chart.getHeight() : 0;
    }).then((h) => h.jsonValue());
    await entraNoHospital(page, program.urls['1']);
    const nova = await desenhado();
    assert.ok(nova >= 300, `gráfico com ${nova} px`);
    // Six closed months of the demo, each with its procedures summed.
    const meses = await page.evaluate(() => window.echarts.getInstanceByDom(document.getElementById('chart_zav_pbpa'))
      .getOption().series.flatMap((s) => s.data).filter((v) => Number(v) > 0).length);
    assert.equal(meses, 6);
    await escolhe(page, ['02. Ambulatorial-SUS', '02.01. Competências']);
    const aba = page.locator('.orv-tab.orv-active', { hasText: 'Cad. Competências' });
    await aba.waitFor();
    await page.reload();
    await aba.waitFor();
    await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    await aba.locator('.orv-tab-close').click();
    await aba.waitFor({ state: 'detached' });
    const depois = await page.waitForFunction((h) => {
      const box = document.getElementById('chart_zav_pbpa');
      const chart = box && box.clientHeight > 0 && window.echarts.getInstanceByDom(box);
      return chart && chart.getHeight() === h ? h : 0;
    }, nova).then((h) => h.jsonValue()).catch(() => page.evaluate(() => {
      const box = document.getElementById('chart_zav_pbpa');
      const chart = box && window.echarts.getInstanceByDom(box);
      return chart ? chart.getHeight() : 0;
    }));
    assert.equal(depois, nova);
    await context.close();
  });
} finally {
  await browser.close();
  await program.stop();
}
process.exit(finish());
