// The start page's dashboard in headless Chromium (admin_dashboard_e2e_server), as a new user sees it:
// the cards of the unit chosen, the chart drawn with both billed years in their colours, "De:" 2026
// leaving one series, and "Legenda" off hiding the bars' labels.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const work = mkdtempSync(path.join(os.tmpdir(), 'orv-painel-e2e-'));
const arquivoUsuario = path.join(work, 'usuario.txt');

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

// The chart's series as echarts holds them: name and whether the labels show.
const series = (page) => page.evaluate(() => {
  const dom = document.getElementById('chart_zav_pbpa');
  const chart = dom && window.echarts.getInstanceByDom(dom);
  if (!chart) return null;
  return chart.getOption().series.map((s) => ({ name: s.name, label: !!(s.label && s.label.show) }));
});
const esperaSeries = (page, n) => page.waitForFunction((n) => {
  const dom = document.getElementById('chart_zav_pbpa');
  const chart = dom && window.echarts && window.echarts.getInstanceByDom(dom);
  return !!chart && chart.getOption().series.length === n;
}, n);

try {
  server = await startServer(process.env.ORV_E2E_SERVER, [arquivoUsuario]);
  const usuario = readFileSync(arquivoUsuario, 'utf8').trim();
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 900 } })).newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (e) => console.error(`erro da página: ${e.message}`));
  await page.goto(`${server.url}?user=${encodeURIComponent(usuario)}`);
  const escolha = page.locator('.orv-overlay.orv-modal .orv-window');
  await escolha.getByText('HOSPITAL MUNICIPAL SÃO JOSÉ', { exact: true }).click();
  await escolha.getByRole('button', { name: 'Ok', exact: true }).click();
  await page.locator('.orv-overlay').waitFor({ state: 'detached' });
  const painel = page.locator('.orv-dashboard');

  await test('the cards show the unit figures', async () => {
    await painel.getByText('Procedimentos BPA').waitFor();
    const cartoes = painel.locator('.card');
    const convenios = cartoes.filter({ hasText: 'Convênios' }).first();
    await convenios.waitFor();
    const texto = await convenios.innerText();
    assert.match(texto, /Útima Apres\.:\s*05\/2025/);
    assert.match(texto, /Contas:\s*3/);
    assert.match(texto, /Procedimentos:\s*6/);
    const ciha = await cartoes.filter({ hasText: 'CIHA' }).first().innerText();
    assert.match(ciha, /Útima Apres\.:\s*02\/2026/);
    assert.match(ciha, /Proc\.Individuais:\s*8/);
    assert.match(ciha, /Proc\.Consolidados:\s*1/);
    // The icon font is loaded: the card's icon has a width of its own.
    const icone = await painel.locator('i.fa-medkit').boundingBox();
    assert.ok(icone && icone.width > 0, 'the medkit icon is drawn');
  });

  await test('the chart is drawn with both years in their colours', async () => {
    await esperaSeries(page, 2);
    assert.deepEqual((await series(page)).map((s) => s.name), ['2024', '2026']);
    await page.waitForTimeout(1500);  // the bars grow in
    const cores = await page.evaluate(() =>
      window.echarts.getInstanceByDom(document.getElementById('chart_zav_pbpa')).getOption().color.slice(0, 2));
    const imagem = await page.locator('#chart_zav_pbpa').screenshot();
    // The screenshot's pixels, read back through a canvas of the page.
    const achadas = await page.evaluate(async ({ png, cores }) => {
      const img = new Image();
      img.src = `data:image/png;base64,${png}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const px = ctx.getImageData(0, 0, c.width, c.height).data;
      const rgb = cores.map((h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16)));
      const n = rgb.map(() => 0);
      for (let i = 0; i < px.length; i += 4) {
        rgb.forEach((k, j) => {
          if (Math.abs(px[i] - k[0]) < 8 && Math.abs(px[i + 1] - k[1]) < 8 && Math.abs(px[i + 2] - k[2]) < 8) n[j]++;
        });
      }
      return n;
    }, { png: imagem.toString('base64'), cores });
    assert.ok(achadas[0] > 50, `pixels of 2024's colour ${cores[0]}: ${achadas[0]}`);
    assert.ok(achadas[1] > 50, `pixels of 2026's colour ${cores[1]}: ${achadas[1]}`);
  });

  await test('"De:" 2026 leaves one series', async () => {
    await page.locator('select#selzavano').first().selectOption('2026');
    await esperaSeries(page, 1);
    assert.deepEqual((await series(page)).map((s) => s.name), ['2026']);
    assert.equal(await page.locator('select#selzavano').first().inputValue(), '2026');
  });

  await test('"Legenda" off hides the labels, on shows them again', async () => {
    assert.equal((await series(page))[0].label, true);
    await page.locator('#zav_legenda_pbpa').click();
    await page.waitForFunction(() => {
      const chart = window.echarts.getInstanceByDom(document.getElementById('chart_zav_pbpa'));
      return chart && chart.getOption().series[0].label.show === false;
    });
    assert.equal(await page.locator('#zav_legenda_pbpa').isChecked(), false);
    await page.locator('#zav_legenda_pbpa').click();
    await page.waitForFunction(() => {
      const chart = window.echarts.getInstanceByDom(document.getElementById('chart_zav_pbpa'));
      return chart && chart.getOption().series[0].label.show === true;
    });
    assert.equal(await page.locator('#zav_legenda_pbpa').isChecked(), true);
  });

  // A statement run on the server's main database while the pages are open.
  const executa = (sql) => new Promise((resolve, reject) => {
    const resposta = (d) => {
      const linha = String(d).split('\n').find((l) => l.startsWith('FEITO') || l.startsWith('ERRO'));
      if (!linha) return;
      server.proc.stdout.off('data', resposta);
      if (linha.startsWith('FEITO')) resolve(); else reject(new Error(linha));
    };
    server.proc.stdout.on('data', resposta);
    server.proc.stdin.write(`${sql}\n`);
  });
  let conta = 100;
  for (const [largura, altura] of [[1366, 768], [1920, 1080]]) {
    await test(`at ${largura} x ${altura} the figures are read again each time the start page shows`, async () => {
      const context = await browser.newContext({ viewport: { width: largura, height: altura } });
      const pagina = await context.newPage();
      pagina.setDefaultTimeout(20000);
      await pagina.goto(`${server.url}?user=${encodeURIComponent(usuario)}`);
      const unidades = pagina.locator('.orv-overlay.orv-modal .orv-window');
      await unidades.getByText('HOSPITAL MUNICIPAL SÃO JOSÉ', { exact: true }).click();
      await unidades.getByRole('button', { name: 'Ok', exact: true }).click();
      const contas = () => pagina.locator('.orv-dashboard .card').filter({ hasText: 'Convênios' }).first().innerText()
        .then((t) => Number((t.match(/Contas:\s*(\d+)/) || [])[1]));
      const esperaContas = (n) => pagina.waitForFunction((n) => [...document.querySelectorAll('.orv-dashboard .card')]
        .some((c) => c.innerText.includes('Convênios') && new RegExp(`Contas:\\s*${n}\\b`).test(c.innerText)), n);
      await pagina.locator('.orv-dashboard .card', { hasText: 'Convênios' }).first().waitFor();
      const antes = await contas();
      assert.ok(antes >= 3, `contas: ${antes}`);
      // An account of the last month presented, saved elsewhere: the reload shows it.
      await executa(`INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, APRESENTACAO) VALUES (${++conta}, 1, '05/2025')`);
      await pagina.reload();
      await pagina.locator('.orv-menubar').getByText('01. Cadastros', { exact: true }).waitFor();
      await esperaContas(antes + 1);
      // Another one while a form's tab hides the start page: closing the tab shows it.
      const bar = pagina.locator('.orv-menubar');
      await bar.getByText('01. Cadastros', { exact: true }).hover();
      await bar.getByText('01.05. Tabelas Auxiliares', { exact: true }).hover();
      await bar.getByText('01.05.02. CBO (Ocupações/Especialidades)', { exact: true }).click();
      const aba = pagina.locator('.orv-tab.orv-active', { hasText: 'Cad. CBOs' });
      await aba.waitFor();
      await executa(`INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, APRESENTACAO) VALUES (${++conta}, 1, '05/2025')`);
      await aba.locator('.orv-tab-close').click();
      await aba.waitFor({ state: 'detached' });
      await esperaContas(antes + 2);
      assert.equal(await contas(), antes + 2);
      await context.close();
    });
  }
} finally {
  if (server) await server.stop();
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
process.exit(finish());
