// End-to-end tests in headless Chromium against the real server (web_e2e_server).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../../support/browser.mjs';

const serverPath = process.env.ORV_E2E_SERVER;

const profile = mkdtempSync(path.join(tmpdir(), 'orv-e2e-'));
const browser = await launchBrowser();
const { test, finish } = runner();
const servers = [];

// A control's element by its server-side name.
const byName = (page, name) => page.locator(`[data-orv-id="${name}"]`);

async function openSession(context, url) {
  const page = await context.newPage();
  page.setDefaultTimeout(15000);  // generous: a loaded machine is slow, a passing wait is not
  await page.goto(`${url}?user=teste`);
  await page.locator('.orv-form').first().waitFor();
  return page;
}

// Control ids come from the server; the tests find controls by their labels and captions.
const field = (page, label) => page.locator('.orv-field', { hasText: label }).locator('input');
const button = (page, caption) => page.getByRole('button', { name: caption, exact: true });
const result = (page) => page.locator('.orv-form-body > .orv-label').last();
// "Perguntar" right after typing a code: focusing the button fires the edit's change, then the click, as a
// user's click does. Clicked in the page, not at the button's place on the screen: the description the
// change brings back pushes the button a line down, and a press and release that straddle that miss it.
const ask = (page) => button(page, 'Perguntar').evaluate((b) => { b.focus(); b.click(); });

try {
  const main = await startServer(serverPath, ['1800000']);
  servers.push(main);
  const shortLived = await startServer(serverPath, ['1500']);
  servers.push(shortLived);
  const impatient = await startServer(serverPath, ['1800000', '3000']);
  servers.push(impatient);

  const context = await browser.newContext({ acceptDownloads: true });

  await test('a data-aware edit posts through its field and the rule fills the description', async () => {
    const page = await openSession(context, main.url);
    const codigo = field(page, 'Código');
    await codigo.fill('0301abc');
    await codigo.press('Tab');
    await page.getByText('Procedimento 0301ABC').waitFor();
    assert.equal(await codigo.inputValue(), '0301ABC');
  });

  await test('a handler asks a modal question about the typed code and goes on with the answer', async () => {
    const page = await openSession(context, main.url);
    const codigo = field(page, 'Código');
    await codigo.fill('0301abc');
    await ask(page);  // the typed code travels with the click
    const dialog = page.locator('.orv-overlay.orv-modal .orv-window');
    await dialog.getByText('Deseja gravar o procedimento 0301ABC?').waitFor();
    assert.equal(await dialog.locator('.orv-form-title').textContent(), 'Confirmação');
    await dialog.getByRole('button', { name: 'Sim' }).click();
    await page.getByText('Resposta: Sim 0301ABC').waitFor();
    assert.equal(await page.locator('.orv-overlay').count(), 0);
  });

  await test('a text box takes no more than its column holds', async () => {
    const page = await openSession(context, main.url);
    const obs = page.locator('.orv-field', { hasText: 'Observação' }).locator('textarea');
    await obs.click();
    await page.keyboard.insertText('a'.repeat(300));
    assert.equal((await obs.inputValue()).length, 200);
  });

  await test('a text over the message limit is refused and the socket stays open', async () => {
    // Pasted, as a clerk brings such a text: two megabytes, over the server's limit for one message.
    const colar = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
    const page = await openSession(colar, main.url);
    const seguinte = field(page, 'Seguinte');
    await seguinte.fill('antes');
    await page.evaluate(() => navigator.clipboard.writeText('x'.repeat(2 * 1024 * 1024)));
    await seguinte.press('End');
    const inicio = Date.now();
    await page.keyboard.press('Control+V');
    await page.locator('.orv-notice', { hasText: 'Texto grande demais.' }).waitFor();
    // The box keeps what it had, and the page is not held up by the text it refused.
    assert.equal(await seguinte.inputValue(), 'antes');
    assert.ok(Date.now() - inicio < 10000, `recusa em ${Date.now() - inicio} ms`);
    // The notice blocks nothing: the page goes on under it.
    const codigo = field(page, 'Código');
    await codigo.fill('ab');
    await ask(page);
    await page.getByText('Deseja gravar o procedimento AB?').waitFor();
    assert.equal(await page.getByText('Erro de conexão').count(), 0);
    await colar.close();
  });

  await test('a chart drawn on a hidden tab takes its box once shown and follows the window', async () => {
    const page = await openSession(context, main.url);
    await button(page, 'Gráfico').click();
    await page.locator('.orv-tab', { hasText: 'Gráfico' }).click();
    const size = () => page.evaluate(() => {
      const box = document.getElementById('grafico_e2e');
      const chart = window.echarts.getInstanceByDom(box);
      return { chart: [chart.getWidth(), chart.getHeight()], box: [box.clientWidth, box.clientHeight] };
    });
    await page.waitForFunction(() => {
      const box = document.getElementById('grafico_e2e');
      return box && box.clientHeight > 0 && window.echarts.getInstanceByDom(box).getHeight() === box.clientHeight;
    });
    let s = await size();
    assert.deepEqual(s.chart, s.box);
    assert.equal(s.box[1], 300);
    await page.setViewportSize({ width: 900, height: 700 });
    await page.waitForFunction(() => {
      const box = document.getElementById('grafico_e2e');
      return window.echarts.getInstanceByDom(box).getWidth() === box.clientWidth;
    });
    s = await size();
    assert.deepEqual(s.chart, s.box);
  });

  await test("the chart's height after a reload with a tab open equals a fresh one's", async () => {
    const page = await openSession(context, main.url);
    const altura = () => page.evaluate(() => {
      const box = document.getElementById('grafico_e2e');
      return box && box.clientHeight > 0 ? window.echarts.getInstanceByDom(box).getHeight() : 0;
    });
    await button(page, 'Gráfico').click();
    await page.locator('.orv-tab', { hasText: 'Gráfico' }).click();
    await page.waitForFunction(() => {
      const box = document.getElementById('grafico_e2e');
      return box && box.clientHeight > 0 && window.echarts.getInstanceByDom(box).getHeight() === box.clientHeight;
    });
    const nova = await altura();
    // Reloaded with the other tab open, the page gets the session's window whole, the chart drawn on its
    // hidden tab.
    await page.locator('.orv-tab', { hasText: 'Início' }).click();
    await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    await page.reload();
    await page.locator('.orv-tab.orv-active', { hasText: 'Início' }).waitFor();
    await page.locator('.orv-tab', { hasText: 'Gráfico' }).click();
    await page.waitForFunction((h) => {
      const box = document.getElementById('grafico_e2e');
      return box && box.clientHeight > 0 && window.echarts.getInstanceByDom(box).getHeight() === h;
    }, nova).catch(() => {});
    assert.equal(await altura(), nova);
  });

  await test('a form opens in one closable tab, kept when asked again', async () => {
    const page = await openSession(context, main.url);
    await button(page, 'Abrir cadastro').click();
    const tab = page.locator('.orv-tab', { hasText: 'Cad. Teste' });
    await tab.waitFor();
    await field(page, 'Nome').fill('Maria');
    await button(page, 'Abrir cadastro').click();
    await page.waitForFunction(() => !document.body.classList.contains('orv-busy'));
    assert.equal(await page.locator('.orv-tab', { hasText: 'Cad. Teste' }).count(), 1);
    assert.equal(await field(page, 'Nome').inputValue(), 'Maria');
    await tab.locator('.orv-tab-close').click();
    await tab.waitFor({ state: 'detached' });
    await page.locator('.orv-pages').waitFor({ state: 'hidden' });
  });

  await test('a long loop shows its running count before the handler ends', async () => {
    const page = await openSession(context, main.url);
    await button(page, 'Processar').click();
    await page.getByText('Aguarde processando...').waitFor();
    // Any count will do: on a loaded machine a step may be drawn over by the next before it shows.
    await page.getByText(/^Processados: [1-5]$/).waitFor();
    assert.equal(await page.getByText('Concluído').count(), 0);
    await page.getByText('Concluído').waitFor();
    await page.getByText('Aguarde processando...').waitFor({ state: 'hidden' });
  });

  await test('a call that outlasts the browser\'s wait keeps the mask and brings no connection error', async () => {
    const page = await openSession(context, impatient.url);
    await button(page, 'Demorar').click();
    await page.getByText('Aguarde enviando...').waitFor();
    // Past the 3 s wait (and a probe's), the call still running.
    await page.waitForTimeout(6500);
    assert.equal(await page.getByText('Erro de conexão').count(), 0);
    assert.equal(await page.getByText('Aguarde enviando...').isVisible(), true);
    await page.getByText('Enviado').waitFor();
    await page.getByText('Aguarde enviando...').waitFor({ state: 'hidden' });
    assert.equal(await page.getByText('Erro de conexão').count(), 0);
  });

  await test('enter moves to the next field and the mask keeps its literals', async () => {
    const page = await openSession(context, main.url);
    const data = field(page, 'Data');
    await data.click();
    await page.keyboard.type('01022024');
    await page.keyboard.press('Enter');
    assert.equal(await data.inputValue(), '01/02/2024');
    const focused = await page.evaluate(() => document.activeElement.closest('.orv-field')?.textContent);
    assert.match(focused || '', /Seguinte/);
    await page.keyboard.press('Control+ArrowUp');
    const back = await page.evaluate(() => document.activeElement.closest('.orv-field')?.textContent);
    assert.match(back || '', /Data/);
  });

  let fileUrl = '';
  await test('a file is downloaded under its name, and only its session can fetch it', async () => {
    const page = await openSession(context, main.url);
    const [download] = await Promise.all([page.waitForEvent('download'), button(page, 'Baixar').click()]);
    assert.equal(download.suggestedFilename(), 'EXPORTA.rem');
    const saved = path.join(profile, 'baixado.rem');
    await download.saveAs(saved);
    const { readFileSync } = await import('node:fs');
    assert.equal(readFileSync(saved, 'latin1'), 'CONTEUDO DA EXPORTACAO\r\n');
    fileUrl = await result(page).textContent();
    assert.match(fileUrl, /^\/s\/[0-9a-f]{32}\/cache\/EXPORTA\.rem$/);
    const own = await page.evaluate(async (u) => (await fetch(u)).status, fileUrl);
    assert.equal(own, 200);

    const other = await browser.newContext();
    const second = await openSession(other, main.url);
    const status = await second.evaluate(async (u) => (await fetch(u)).status, fileUrl);
    assert.equal(status, 404);
    await other.close();
  });

  await test('a reload returns to the session as it stood, the question still open, and lets the new one go', async () => {
    const page = await openSession(context, main.url);
    const sessions = async () => {
      const status = await page.evaluate(async () => (await fetch('/status')).text());
      return Number(/<td id="sessoes">(\d+)<\/td>/.exec(status)[1]);
    };
    await field(page, 'Código').fill('0301abc');
    await ask(page);
    const dialog = page.locator('.orv-overlay.orv-modal .orv-window');
    const question = dialog.getByText('Deseja gravar o procedimento 0301ABC?');
    await question.waitFor();
    const before = await sessions();
    const sid = await page.evaluate(() => window.ORV_CONFIG.sid);

    await page.reload();
    await question.waitFor();
    assert.notEqual(await page.evaluate(() => window.ORV_CONFIG.sid), sid, 'the reloaded page was given a new one');
    assert.equal(await field(page, 'Código').inputValue(), '0301ABC');
    await dialog.getByRole('button', { name: 'Sim' }).click();
    await page.getByText('Resposta: Sim 0301ABC').waitFor();
    for (let i = 0; i < 50 && (await sessions()) !== before; i++) await page.waitForTimeout(100);
    assert.equal(await sessions(), before, 'the session made for the reloaded page is gone');
  });

  await test('an expired session shows its text', async () => {
    // The session may end before a loaded machine draws its first form: the text shows either way.
    const page = await context.newPage();
    page.setDefaultTimeout(20000);
    await page.goto(`${shortLived.url}?user=teste`);
    await page.getByText('Sessão inválida... tempo da sessão expirou.').waitFor();
    await page.getByText('Reiniciar Aplicação').waitFor();
    const sid = await page.evaluate(() => window.ORV_CONFIG.sid);
    // The next request starts a new session.
    await page.mouse.click(5, 5);
    await page.waitForFunction((old) => window.ORV_CONFIG && window.ORV_CONFIG.sid !== old, sid);
  });

  await context.close();
} finally {
  await browser.close();
  await Promise.all(servers.map((s) => s.stop()));
  rmSync(profile, { recursive: true, force: true });
}

process.exit(finish());
