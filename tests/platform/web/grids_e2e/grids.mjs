// End-to-end tests of grids, confirmations and actions in headless Chromium (web_grids_e2e_server).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../../support/browser.mjs';

const serverPath = process.env.ORV_E2E_SERVER;

const profile = mkdtempSync(path.join(tmpdir(), 'orv-grids-e2e-'));
const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

async function openSession(context) {
  const page = await context.newPage();
  page.setDefaultTimeout(15000);  // generous: a loaded machine is slow, a passing wait is not
  await page.goto(`${server.url}?user=teste`);
  await page.locator('.orv-grid').first().waitFor();
  return page;
}

// A grid by the title of one of its columns.
const gridWith = (page, title) => page.locator('.orv-grid', { has: page.locator('th', { hasText: title }) });
const result = (page) => page.locator('.orv-form-body > .orv-label').last();
const cell = (grid, row, col) => grid.locator(`tr[data-r="${row}"] td[data-c="${col}"]`);

try {
  server = await startServer(serverPath);
  const context = await browser.newContext();

  await test('a grid of 100,000 rows pages and sorts, one page at a time', async () => {
    const page = await openSession(context);
    const grid = gridWith(page, 'Nome');
    await grid.getByText('Exibindo 1 - 25 de 100000').waitFor();
    assert.equal(await grid.locator('tbody tr').count(), 25);
    await grid.getByTitle('Próxima página').click();
    await grid.getByText('Exibindo 26 - 50 de 100000').waitFor();
    assert.equal(await cell(grid, 26, 0).textContent(), '26');
    await grid.getByTitle('Última página').click();
    await grid.getByText('Exibindo 99976 - 100000 de 100000').waitFor();
    assert.equal(await cell(grid, 100000, 0).textContent(), '100000');
    // Ascending by name, then descending with a second click.
    await grid.locator('th', { hasText: 'Nome' }).click();
    await grid.locator('th.orv-asc').waitFor();
    await grid.getByText('Exibindo 1 - 25 de 100000').waitFor();
    assert.equal(await cell(grid, 1, 1).textContent(), 'Paciente 100000');
    await grid.locator('th', { hasText: 'Nome' }).click();
    await grid.locator('th.orv-desc').waitFor();
    await cell(grid, 1, 1).filter({ hasText: 'Paciente 199999' }).waitFor();
    assert.equal(await grid.locator('tbody tr').count(), 25);
    await page.close();
  });

  await test('a grid of many columns without widths scrolls sideways and shows each caption whole', async () => {
    const page = await openSession(context);
    await page.setViewportSize({ width: 900, height: 700 });
    const grid = gridWith(page, 'Matrícula');
    await grid.locator('tbody tr').first().waitFor();
    const medidas = await grid.evaluate((g) => {
      const rolagem = g.querySelector('.orv-grid-scroll');
      const cortados = [...g.querySelectorAll('th')].filter((th) => th.scrollWidth > th.clientWidth).map((th) => th.textContent);
      return { cortados, rola: rolagem.scrollWidth > rolagem.clientWidth, titulos: g.querySelectorAll('th').length };
    });
    assert.deepEqual(medidas, { cortados: [], rola: true, titulos: 22 });
    await page.close();
  });

  await test('a double click whose row is drawn again between press and release reaches that row', async () => {
    const page = await openSession(context);
    const grid = gridWith(page, 'Nome');
    await cell(grid, 3, 0).dblclick();
    await result(page).filter({ hasText: 'Duplo clique: 3' }).waitFor();
    // The rows drawn anew after the press: the release, and the double click, land on the body of the table.
    await grid.locator('tbody').evaluate((tbody) => {
      tbody.querySelector('tr[data-r="5"] td').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      tbody.innerHTML = tbody.innerHTML;
      tbody.dispatchEvent(new MouseEvent('click', { bubbles: true, detail: 1 }));
      tbody.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, detail: 2 }));
    });
    await result(page).filter({ hasText: 'Duplo clique: 5' }).waitFor();
    await grid.locator('tr.orv-cur[data-r="5"]').waitFor();
    await page.close();
  });

  await test('a double click whose second press meets the first click\'s answer reaches its row', async () => {
    // The server's frames are held from the first click until the second press is down: its answer then
    // draws the rows between that press and its release, as on a slow server.
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    let held = null;
    let heldOne = () => {};
    let toPage = null;
    await page.routeWebSocket(/\/ws/, (ws) => {
      const upstream = ws.connectToServer();
      toPage = ws;
      upstream.onMessage((m) => { if (held) { held.push(m); heldOne(); } else ws.send(m); });
      ws.onMessage((m) => upstream.send(m));
    });
    await page.goto(`${server.url}?user=teste`);
    const grid = gridWith(page, 'Nome');
    const box = await cell(grid, 4, 0).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    held = [];
    const answered = new Promise((done) => { heldOne = done; });
    await page.mouse.down();
    await page.mouse.up();
    await answered;
    await page.mouse.down({ clickCount: 2 });
    const frames = held;
    held = null;
    for (const m of frames) toPage.send(m);
    await grid.locator('tr.orv-cur[data-r="4"]').waitFor();
    await page.mouse.up({ clickCount: 2 });
    await result(page).filter({ hasText: 'Duplo clique: 4' }).waitFor();
    await page.close();
  });

  await test('typing in a cell posts through the dataset and the field rule fills the description', async () => {
    const page = await openSession(context);
    const grid = gridWith(page, 'Cód. item');
    await cell(grid, 2, 0).click();
    await grid.locator('tr.orv-cur[data-r="2"]').waitFor();
    await page.keyboard.type('77');
    await page.keyboard.press('Enter');
    await cell(grid, 2, 1).filter({ hasText: 'Item 77' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await result(page).filter({ hasText: 'Gravado: 77 Item 77' }).waitFor();
    await grid.locator('tr.orv-cur[data-r="3"]').waitFor();
    // Arrow-down past the last row opens a new row; Esc drops it.
    await cell(grid, 5, 0).click();
    await grid.locator('tr.orv-cur[data-r="5"]').waitFor();
    await page.keyboard.press('ArrowDown');
    await grid.locator('tr.orv-cur[data-r="0"]').waitFor();
    await page.keyboard.press('Escape');
    await grid.locator('tr[data-r="0"]').waitFor({ state: 'detached' });
    await page.close();
  });

  await test('a cell takes no more than its text column holds, and a longer text is refused whole', async () => {
    const page = await openSession(context);
    const grid = gridWith(page, 'Matrícula');
    await cell(grid, 1, 0).click();
    await grid.locator('tr.orv-cur[data-r="1"]').waitFor();
    await page.keyboard.type('x'.repeat(25));
    const editor = cell(grid, 1, 0).locator('input');
    assert.equal((await editor.inputValue()).length, 20);
    // A text past the box's limit (a browser that ignores it) reaches the server and is refused.
    await editor.evaluate((i) => { i.removeAttribute('maxlength'); i.value = 'y'.repeat(21); });
    await page.keyboard.press('Enter');
    await page.locator('.orv-notice', { hasText: 'Texto grande demais.' }).waitFor();
    await cell(grid, 1, 0).filter({ hasText: 'valor 0' }).waitFor();
    await page.close();
  });

  await test('a confirmation with "No" as default answers 7 to Enter', async () => {
    const page = await openSession(context);
    await page.getByRole('button', { name: 'Excluir', exact: true }).click();
    await page.getByText('Confirma a exclusão?').waitFor();
    const focused = await page.evaluate(() => document.activeElement.textContent);
    assert.equal(focused, 'Não');
    await page.keyboard.press('Enter');
    await result(page).filter({ hasText: 'Resposta: 7' }).waitFor();
    await page.close();
  });

  await test('rows marked with ctrl-click reach the action run on them', async () => {
    const page = await openSession(context);
    const grid = gridWith(page, 'Cód. item');
    await cell(grid, 2, 0).click({ modifiers: ['Control'] });
    await grid.locator('tr.orv-sel[data-r="2"]').waitFor();
    await cell(grid, 4, 0).click({ modifiers: ['Control'] });
    await grid.locator('tr.orv-sel[data-r="4"]').waitFor();
    await page.locator('.orv-toolbar').getByRole('button', { name: 'Marcados' }).click();
    await result(page).filter({ hasText: 'Marcados: 2,4' }).waitFor();
    await page.close();
  });

  await test('an event on a hidden action is refused', async () => {
    const page = await openSession(context);
    const toolbar = page.locator('.orv-toolbar');
    assert.equal(await toolbar.getByRole('button').count(), 1);  // the hidden action is not offered
    const id = await toolbar.getAttribute('data-orv-id');
    // A browser that sends it anyway: the server runs nothing.
    await page.evaluate((target) => window.orv.send(target, 'item', '1'), id);
    await page.locator('.orv-toolbar').getByRole('button', { name: 'Marcados' }).click();
    await result(page).filter({ hasText: 'Marcados: 1' }).waitFor();
    assert.equal(await page.getByText('Ação oculta executada').count(), 0);
    await page.close();
  });

  await test('notices go through humane.js and message boxes show their icon and escaped lines', async () => {
    const page = await openSession(context);
    await page.getByRole('button', { name: 'Notificar', exact: true }).click();
    await page.locator('.humane-libnotify.humane-libnotify-info').filter({ hasText: 'Campo "Nome" gravado' }).waitFor();
    await page.getByRole('button', { name: 'Mensagem', exact: true }).click();
    const box = page.locator('.orv-msgbox');
    await box.getByText('<b>Linha 2</b>').waitFor();
    assert.equal(await box.locator('.orv-label br').count(), 1);
    const width = await box.locator('img').evaluate(async (img) => {
      if (!img.complete) await new Promise((r) => { img.onload = r; img.onerror = r; });
      return img.naturalWidth;
    });
    assert.equal(width, 36);
    await box.getByRole('button', { name: 'OK', exact: true }).click();
    await box.waitFor({ state: 'detached' });
    await page.close();
  });

  await test('an invalid field gets one icon whose tooltip follows the message, and loses the mark', async () => {
    const page = await openSession(context);
    const ids = await page.evaluate(() => [...document.querySelectorAll('.orv-field')]
      .filter((f) => f.textContent.startsWith('Nome'))
      .map((f) => f.dataset.orvId));
    assert.equal(ids.length, 2);
    const [nome, mae] = ids;
    const state = await page.evaluate(([n, m]) => {
      const mark = (id, msg) => window.orvExt.ops.invalid({ op: 'invalid', id, msg, icon: 'tooltip-icon' });
      mark(n, 'Informe o nome');
      mark(n, 'Nome "curto" <demais>');
      const first = {
        icons: document.querySelectorAll(`[id="${n}-icoField"]`).length,
        tip: document.getElementById(`${n}-ImgField`).title,
        red: document.getElementById(`${n}-inputEl`).classList.contains('tooltip-red'),
      };
      const before = document.getElementById(`${m}-inputEl`).outerHTML;
      mark(m, '');
      const untouched = document.getElementById(`${m}-inputEl`).outerHTML === before && !document.getElementById(`${m}-icoField`);
      mark(n, '');
      return { ...first, untouched,
        cleared: !document.getElementById(`${n}-inputEl`).classList.contains('tooltip-red')
          && document.getElementById(`${n}-icoField`).style.display === 'none' };
    }, [nome, mae]);
    assert.deepEqual(state, { icons: 1, tip: 'Nome "curto" <demais>', red: true, untouched: true, cleared: true });
    // A field marked to select its text on focus.
    await page.locator(`[id="${mae}-inputEl"]`).focus();
    const selected = await page.evaluate((m) => {
      const i = document.getElementById(`${m}-inputEl`);
      return i.value.substring(i.selectionStart, i.selectionEnd);
    }, mae);
    assert.equal(selected, 'Maria');
    await page.close();
  });

  await test('the main menu, the quick-access tree and a menu button run their actions', async () => {
    const page = await openSession(context);
    const bar = page.locator('.orv-menubar');
    await bar.getByText('Cadastros', { exact: true }).hover();
    await bar.getByText('Faturamento', { exact: true }).hover();
    await bar.getByText('Contas', { exact: true }).click();
    await result(page).filter({ hasText: 'Executou Contas' }).waitFor();
    const tree = page.locator('.orv-tree');
    await tree.getByText('Atalhos', { exact: true }).click();
    await tree.locator('input').fill('cont');
    await tree.getByText('Contas', { exact: true }).click();
    await result(page).filter({ hasText: 'Executou Contas' }).waitFor();
    await page.getByRole('button', { name: 'Relatórios', exact: true }).click();
    await page.locator('.orv-menubutton').getByText('Listagem', { exact: true }).click();
    await result(page).filter({ hasText: 'Executou Listagem' }).waitFor();
    await page.close();
  });

  await context.close();
} finally {
  await browser.close();
  if (server) await server.stop();
  rmSync(profile, { recursive: true, force: true });
}

process.exit(finish());
